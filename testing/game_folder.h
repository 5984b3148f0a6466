// A game folder of a test's own over the build's default data, so the player file and
// settings a test writes stay its own.
#pragma once

#include <filesystem>
#include <initializer_list>

namespace testing_support {

// Creates `folder` and links into it each listed entry of the built game folder that exists
// ("data" as a folder of its own with its files linked and an empty "load" folder).
// Returns false, creating nothing, when the default data has not been built.
bool link_default_game(const std::filesystem::path& built, const std::filesystem::path& folder,
                       std::initializer_list<const char*> entries);

}  // namespace testing_support
