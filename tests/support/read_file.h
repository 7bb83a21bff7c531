// The bytes of a whole file, for the tests and the benchmark programs alike.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace test_files {

// Throws std::runtime_error naming the file when it cannot be opened: a test then fails with
// that name (gtest reports the exception) rather than comparing an empty text.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_files
