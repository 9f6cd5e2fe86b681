#pragma once
// Pictures the tests take (screenshots, framebuffer dumps) read back as RGB
// pixels, rows top first.

#include <png.h>

#include <string>
#include <vector>

namespace testing_support {

struct Rgb {
  int r, g, b;
};

/// A PNG's pixels as RGB rows, top first; empty when the file cannot be read.
inline std::vector<unsigned char> ReadRgbPng(const std::string& path, int* width = nullptr, int* height = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> rgb;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  if (width) *width = int(image.width);
  if (height) *height = int(image.height);
  return rgb;
}

inline Rgb PixelAt(const std::vector<unsigned char>& rgb, int width, int x, int y) {
  const auto* q = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
  return {q[0], q[1], q[2]};
}

}  // namespace testing_support
