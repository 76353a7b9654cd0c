// Where an object of the chart describes its published properties: names and values, base class first.
// The chart stream is only ever written, so this one direction is all that the properties need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QImage;

namespace chart {

class PropertySink {
public:
    virtual ~PropertySink() = default;
    virtual void Boolean(std::string_view name, bool value) = 0;
    virtual void Integer(std::string_view name, std::int64_t value) = 0;
    virtual void Float(std::string_view name, double value) = 0;
    virtual void Text(std::string_view name, std::string_view value) = 0;
    /// An enumeration by the name of its value.
    virtual void Identifier(std::string_view name, std::string_view value) = 0;
    /// Bytes of their own format, such as a picture's.
    virtual void Data(std::string_view name, std::string_view value) = 0;
    /// The properties of an owned object follow until End.
    virtual void Begin(std::string_view name) = 0;
    virtual void End() = 0;

    /// A picture as PNG data: lossless, and the transparency of its pixels stays.
    void Picture(std::string_view name, const QImage& image);

    /// An owned object that describes itself, between Begin and End.
    template <typename Part>
    void Nested(std::string_view name, const Part& part)
    {
        Begin(name);
        part.Describe(*this);
        End();
    }
};

} // namespace chart
