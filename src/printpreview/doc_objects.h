// What a printed page is made of: texts and pictures, each with its place in hundredths of a millimetre from the
// paper's top-left corner. A page lists them in drawing order and replays them onto any device at that device's
// resolution, so that the screen and the printer show the same page.
#pragma once

#include "printpreview/doc_stream.h"
#include "printpreview/header_footer.h"

#include <QImage>
#include <QPicture>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace printpreview {

class DocObject {
public:
    virtual ~DocObject() = default;

    /// 1 for a text, 9 for a picture.
    virtual std::int32_t ObjectType() const = 0;

    /// The text's left and top, or the picture's left and top edges.
    DocValue x;
    DocValue y;

    /// Writes the type code first.
    virtual void SaveToStream(std::string& stream) const = 0;
    /// Starts after the type code, which whoever chose the class has read.
    virtual void LoadFromStream(StreamReader& stream) = 0;
    virtual void Draw(DrawContext& context) const = 0;

protected:
    DocObject() = default;
    DocObject(const DocObject&) = default;
    DocObject& operator=(const DocObject&) = default;
};

/// Whether a text's tokens are expanded when it is drawn. Data lines and file names are literal: what the user's
/// file holds is printed as it stands, braces and all.
enum class TextTokens { Expand, Literal };

class DocTextObject : public DocObject {
public:
    static constexpr std::int32_t TypeCode = 1;

    std::int32_t ObjectType() const override { return TypeCode; }

    DocBrush brush; ///< A brush that is not clear fills the text's background.
    QString text;   ///< As given; tokens are expanded when drawn.
    DocFont font;
    TextTokens tokens = TextTokens::Expand;

    /// The text as it reads on the page of `tokens`.
    QString TextFor(const PageTokens& pageTokens) const;

    void SaveToStream(std::string& stream) const override;
    void LoadFromStream(StreamReader& stream) override;
    void Draw(DrawContext& context) const override;
};

/// A bitmap, or a vector picture (a metafile; here a QPicture), stretched into its rectangle. A right edge left of
/// the left one mirrors it, as does a bottom edge above the top one.
class DocGraphicObject : public DocObject {
public:
    static constexpr std::int32_t TypeCode = 9;

    std::int32_t ObjectType() const override { return TypeCode; }

    DocValue x2; ///< The right edge.
    DocValue y2; ///< The bottom edge.
    std::variant<std::monostate, QImage, QPicture> picture;

    /// 1 for a bitmap, 0 otherwise.
    std::uint8_t Kind() const;

    void SaveToStream(std::string& stream) const override;
    void LoadFromStream(StreamReader& stream) override;
    void Draw(DrawContext& context) const override;
};

/// Reads the type code and the object after it. Raises for a code that names no object.
std::unique_ptr<DocObject> ReadObject(StreamReader& stream);

} // namespace printpreview
