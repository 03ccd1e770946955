// Folders and files for tests, at any path length: on Windows through the
// \\?\ form, which the C++ library does not add by itself. Paths given as
// text are the library's: UTF-8 on Windows, bytes elsewhere.
#ifndef TAVREL_TESTS_FILE_TREE_H
#define TAVREL_TESTS_FILE_TREE_H

#include <filesystem>
#include <string>

namespace file_tree {

std::filesystem::path path_of(const std::string &text);

// The folder of the running test program.
std::filesystem::path own_folder();

// Creates path and every missing folder above it; false when it failed.
bool make_folders(const std::filesystem::path &path);

// Copies from to to, replacing to; false when it failed.
bool copy_whole(const std::filesystem::path &from,
                const std::filesystem::path &to);

// Removes path and everything below it, as far as it can.
void remove_tree(const std::filesystem::path &path);

} // namespace file_tree

#endif
