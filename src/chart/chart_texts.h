// The words that the chart engine shows of its own: messages, default names and number formats.
#pragma once

namespace chart::texts {

inline constexpr char FirstLegendValue[] = "First Legend Value must be > 0";
inline constexpr char NoParentChart[] = "No ParentChart to validate DataSource";
inline constexpr char NoValidDataSource[] = "No valid DataSource: %s";
inline constexpr char FillSample[] = "FillSampleValues NumValues must be > 0";
inline constexpr char AxisDateTimeLog[] = "DateTime Axis cannot be Logarithmic";
inline constexpr char AxisLogNotPositive[] = "Logarithmic Axis Min and Max values should be >= 0";
inline constexpr char AxisLabelSep[] = "Labels Separation % must be greater than 0";
inline constexpr char AxisIncrementNeg[] = "Axis increment must be >= 0";
inline constexpr char AxisMinMax[] = "Axis Minimum Value must be <= Maximum";
inline constexpr char AxisMaxMin[] = "Axis Maximum Value must be >= Minimum";
inline constexpr char AxisLogBase[] = "Axis Logarithmic Base should be >= 2";
inline constexpr char MaxPointsPerPage[] = "MaxPointsPerPage must be >= 0";
inline constexpr char Chart3DPercent[] = "3D effect percent must be between %d and %d";
inline constexpr char CircularSeries[] = "Circular Series dependences are not allowed";
inline constexpr char ValueOfTotal[] = "%s of %s";
inline constexpr char ValueOfTotalLines[] = "%s\rof %s";
inline constexpr char DefaultPercentFormat[] = "##0.## %";
inline constexpr char DefaultValueFormat[] = "#,##0.###";
inline constexpr char GalleryLine[] = "Line";
inline constexpr char GalleryPoint[] = "Point";
inline constexpr char GalleryArea[] = "Area";
inline constexpr char GalleryHorizLine[] = "Horiz Line";
inline constexpr char GalleryStandard[] = "Standard";
inline constexpr char GalleryBar[] = "Bar";
inline constexpr char GalleryHorizBar[] = "Horiz. Bar";
inline constexpr char GalleryPie[] = "Pie";
inline constexpr char GalleryFastLine[] = "Fast Line";
inline constexpr char GalleryShape[] = "Shape";
inline constexpr char GalleryGantt[] = "Gantt";
inline constexpr char GalleryArrow[] = "Arrow";
inline constexpr char GalleryBubble[] = "Bubble";
inline constexpr char Dotted[] = "Dotted";
inline constexpr char Pyramid[] = "Pyramid";
inline constexpr char Ellipse[] = "Ellipse";
inline constexpr char InvPyramid[] = "Inv. Pyramid";
inline constexpr char Sides[] = "Sides";
inline constexpr char SideAll[] = "Side All";
inline constexpr char Patterns[] = "Patterns";
inline constexpr char Exploded[] = "Exploded";
inline constexpr char Shadow[] = "Shadow";
inline constexpr char SemiPie[] = "Semi Pie";
inline constexpr char PieOther[] = "Other";
inline constexpr char DataIndex[] = "Index";
inline constexpr char FunctionPeriod[] = "Function Period should be >= 0";
inline constexpr char LabelTooLong[] = "A point label is longer than 255 bytes";
inline constexpr char DataText[] = "Text";
inline constexpr char XlsRange[] = "The spreadsheet holds at most 65535 rows and columns";
inline constexpr char TopAxis[] = "Top Axis";
inline constexpr char BottomAxis[] = "Bottom Axis";
inline constexpr char LeftAxis[] = "Left Axis";
inline constexpr char RightAxis[] = "Right Axis";
inline constexpr char DepthAxis[] = "Depth Axis";
inline constexpr char DefaultFontSize[] = "8";
inline constexpr char DefaultFontName[] = "Arial";
inline constexpr char PointerSize[] = "Pointer size must be greater than zero";
inline constexpr char SeriesStem[] = "Series";
inline constexpr char SeriesDelete[] = "Series Delete: ValueIndex %d out of bounds (0 to %d).";
inline constexpr char ListIndex[] = "List index out of bounds (%d)";
inline constexpr char Normal[] = "Normal";
inline constexpr char Stairs[] = "Stairs";
inline constexpr char Points[] = "Points";
inline constexpr char Height[] = "Height";
inline constexpr char Hollow[] = "Hollow";
inline constexpr char Colors[] = "Colors";
inline constexpr char Marks[] = "Marks";
inline constexpr char NoBorder[] = "No Border";
inline constexpr char NoLines[] = "No Lines";
inline constexpr char Stack[] = "Stack";
inline constexpr char Stack100[] = "Stack 100%";
inline constexpr char Point2D[] = "Point 2D";
inline constexpr char Triangle[] = "Triangle";
inline constexpr char Star[] = "Star";
inline constexpr char Circle[] = "Circle";
inline constexpr char DownTriangle[] = "Down Tri.";
inline constexpr char Cross[] = "Cross";
inline constexpr char Diamond[] = "Diamond";
inline constexpr char ValueListX[] = "X";
inline constexpr char ValueListY[] = "Y";

} // namespace chart::texts

#include <initializer_list>
#include <string>
#include <string_view>

namespace chart {

/// Fills the placeholders "%s" and "%d" of a chart text with the arguments in order.
std::string FormatText(std::string_view format, std::initializer_list<std::string> arguments);

} // namespace chart
