#include "platform/decimal.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace platform {

namespace {

/// Beyond this, a picture without an exponent would show mostly made-up zeros.
constexpr int MaxWholeDigits = 18;

struct Token {
    enum Kind { Literal, Digit, Point, Exponent } kind;
    char character = 0;
    bool alwaysSigned = false; ///< Of an exponent.
    int leastDigits = 0;       ///< Of an exponent.
};

/// One section of a picture, taken apart.
struct Section {
    std::vector<Token> tokens;
    int wholePlaces = 0;
    int leastWholeDigits = 0;
    int fractionPlaces = 0;
    int leastFractionDigits = 0;
    bool hasPoint = false;
    bool grouped = false;
    bool scientific = false;

    void AddDigit(bool required)
    {
        tokens.push_back({Token::Digit});
        if (hasPoint) {
            ++fractionPlaces;
            if (required)
                leastFractionDigits = fractionPlaces;
        } else {
            ++wholePlaces;
            if (required || leastWholeDigits > 0)
                ++leastWholeDigits;
        }
    }
};

std::vector<Section> ParsePicture(std::string_view picture)
{
    std::vector<Section> sections(1);
    const auto at = [&](std::size_t index) { return index < picture.size() ? picture[index] : '\0'; };
    for (std::size_t i = 0; i < picture.size(); ++i) {
        Section& section = sections.back();
        const char c = picture[i];
        if (c == ';') {
            sections.emplace_back();
        } else if (c == '"' || c == '\'') {
            for (++i; i < picture.size() && picture[i] != c; ++i)
                section.tokens.push_back({Token::Literal, picture[i]});
        } else if (c == '0' || c == '#') {
            section.AddDigit(c == '0');
        } else if (c == ',') {
            section.grouped = true;
        } else if (c == '.') {
            if (!std::exchange(section.hasPoint, true))
                section.tokens.push_back({Token::Point});
        } else if ((c == 'E' || c == 'e') && (at(i + 1) == '+' || at(i + 1) == '-')) {
            Token exponent{Token::Exponent, c, picture[++i] == '+'};
            while (at(i + 1) == '0' || at(i + 1) == '#')
                exponent.leastDigits += picture[++i] == '0' ? 1 : 0;
            section.tokens.push_back(exponent);
            section.scientific = true;
        } else {
            section.tokens.push_back({Token::Literal, c});
        }
    }
    return sections;
}

std::string ExponentText(const Token& token, int exponent)
{
    const std::string digits = std::to_string(std::abs(exponent));
    std::string text(1, token.character);
    if (exponent < 0 || token.alwaysSigned)
        text += exponent < 0 ? '-' : '+';
    return text.append(std::max(token.leastDigits - static_cast<int>(digits.size()), 0), '0') + digits;
}

/// Lays a number that is already rounded into the section's places.
std::string Fill(const Section& section, Decimal number)
{
    int exponent = 0;
    if (section.scientific && !number.IsZero()) {
        exponent = number.exponent - section.wholePlaces;
        number.exponent = section.wholePlaces;
    }
    const int wholeDigits = std::max(number.exponent, section.leastWholeDigits);
    const int decimals =
        std::max(static_cast<int>(number.digits.size()) - number.exponent, section.leastFractionDigits);

    std::string text;
    int nextPower = wholeDigits - 1;
    const auto writeDownTo = [&](int lowest) {
        for (; nextPower >= std::max(lowest, -decimals); --nextPower) {
            text += number.DigitAt(nextPower);
            if (section.grouped && nextPower > 0 && nextPower % 3 == 0)
                text += ',';
        }
    };
    int place = section.wholePlaces;
    for (const Token& token : section.tokens) {
        switch (token.kind) {
        case Token::Literal: text += token.character; break;
        case Token::Digit: writeDownTo(--place); break;
        case Token::Exponent: text += ExponentText(token, exponent); break;
        case Token::Point:
            writeDownTo(0);
            if (decimals > 0)
                text += '.';
            break;
        }
    }
    return text;
}

} // namespace

std::string FormatFloat(std::string_view picture, double value)
{
    if (!std::isfinite(value))
        return FloatToStr(value);

    const std::vector<Section> sections = ParsePicture(picture);
    const auto has = [&](std::size_t index) { return index < sections.size() && !sections[index].tokens.empty(); };
    const bool ownNegative = value < 0 && has(1);
    const Section& section = sections[ownNegative ? 1 : 0];

    Decimal number = Decimal::Of(value);
    if (section.tokens.empty() || (!section.scientific && number.exponent > MaxWholeDigits))
        return value == 0 && has(2) ? Fill(sections[2], number) : FloatToStr(value);

    number.RoundTo((section.scientific ? section.wholePlaces : number.exponent) + section.fractionPlaces);
    if (number.IsZero())
        return Fill(sections[has(2) ? 2 : 0], number);
    return (value < 0 && !ownNegative ? "-" : "") + Fill(section, number);
}

} // namespace platform
