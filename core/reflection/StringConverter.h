// Text forms of the reflected value types, as the property grid shows them,
// property descriptors read and write them and settings store them.
// convertToValue never throws: it answers false and leaves the value alone
// when the text does not parse.
#pragma once

#include <cstddef>
#include <string>

namespace V3D {
class Color3;
class CoordinateFrame;
class Vector2int16;
class Vector3;
}  // namespace V3D

namespace VNT {

class BrickColor;

template <class T>
struct StringConverter {
    static std::string convertToString(const T& value);
    static bool convertToValue(const std::string& text, T& value);
};

// The types with a text form; each pair is defined in StringConverter.cpp.
#define VNT_STRING_CONVERTER(T)                                      \
    template <>                                                      \
    std::string StringConverter<T>::convertToString(const T& value); \
    template <>                                                      \
    bool StringConverter<T>::convertToValue(const std::string& text, T& value);

VNT_STRING_CONVERTER(bool)
VNT_STRING_CONVERTER(int)
VNT_STRING_CONVERTER(unsigned int)
VNT_STRING_CONVERTER(float)
VNT_STRING_CONVERTER(double)
VNT_STRING_CONVERTER(V3D::Vector2int16)
VNT_STRING_CONVERTER(V3D::Vector3)
VNT_STRING_CONVERTER(V3D::CoordinateFrame)
VNT_STRING_CONVERTER(BrickColor)
VNT_STRING_CONVERTER(V3D::Color3)

#undef VNT_STRING_CONVERTER

// The texts that convertToString gives for numbers, written into a buffer
// of at least numberTextSize bytes without a string in between; each answers
// the end of the text (no zero byte is added).
constexpr std::size_t numberTextSize = 32;
char* writeNumberText(char* out, float value);
char* writeNumberText(char* out, double value);
char* writeNumberText(char* out, int value);
char* writeNumberText(char* out, unsigned int value);

}  // namespace VNT
