// The topics of the user guide that Lumo's windows open with F1 or their Help buttons. The texts are headings of
// docs/lumo-guide.md.
#pragma once

namespace viewer::HelpTopics {

inline constexpr const char* Graph = "Graphs";
inline constexpr const char* Axes = "Axis settings";
inline constexpr const char* GraphPreview = "Printing a graph";
inline constexpr const char* TextPreview = "Printing";
inline constexpr const char* Properties = "Properties";
inline constexpr const char* LabelFile = "Choosing a label file";
inline constexpr const char* ArrayDefinitions = "Array definitions";
inline constexpr const char* Conversion = "Converting binary files";

} // namespace viewer::HelpTopics
