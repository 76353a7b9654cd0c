// Writes a recorded picture as an enhanced metafile (EMF) or a placeable Windows metafile (WMF), through a paint
// engine of our own that turns each drawing call into the formats' records.
#pragma once

#include <QPicture>

#include <string>

namespace gui {

enum class MetafileFormat { Emf, PlaceableWmf };

/// The file's bytes. The picture's bounding rectangle, in pixels at 96 per inch, is the frame.
std::string WriteMetafile(const QPicture& picture, MetafileFormat format);

} // namespace gui
