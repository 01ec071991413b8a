#pragma once
// Reading numbers from script text: a decimal floating-point number as a "%f"
// conversion reads it (optional sign, digits, optional fraction and exponent).

#include <cstdint>

// Length of the number at the start of text (0 when there is none); its value in *value.
int32_t ParseDecimalPrefix(const char* text, float* value);

// The number at the start of text, or 0.0.
float ReadNumber(const char* text);
