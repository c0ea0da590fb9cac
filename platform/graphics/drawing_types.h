#pragma once
// Rectangles and colours of the platform graphics layer.
#include <stdint.h>

// A rectangle covers columns left .. right - 1 and rows top .. bottom - 1.
typedef struct QyRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} QyRect;

// A colour 0x00BBGGRR.
typedef uint32_t QyColor;
#define QY_RGB(r, g, b) ((QyColor)(((uint32_t)(uint8_t)(r)) | ((uint32_t)(uint8_t)(g) << 8) | ((uint32_t)(uint8_t)(b) << 16)))
#define QY_WHITE QY_RGB(255, 255, 255)
#define QY_BLACK QY_RGB(0, 0, 0)
