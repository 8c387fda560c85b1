/*
 * Runs ScoresDirectory under different values of XDG_STATE_HOME and HOME and compares the
 * directory it returns, or its absence. Each case sets or unsets both variables itself, so the
 * outcome does not depend on the caller's environment. The fixture saves the two beforehand and
 * puts them back afterwards, since they belong to the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/scores/score_keeper.h"

namespace korvand::scores {
namespace {

struct Place {
  const char* name;
  std::optional<std::string> xdg_state_home;  // nothing: unset
  std::optional<std::string> home;
  // Nothing here means that no directory may be returned.
  std::optional<std::string> directory;
};

class ScoresDirectoryIn : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    Save("XDG_STATE_HOME", saved_state_);
    Save("HOME", saved_home_);
  }
  void TearDown() override {
    Set("XDG_STATE_HOME", saved_state_);
    Set("HOME", saved_home_);
  }
  static void Save(const char* name, std::optional<std::string>& into) {
    // The text is copied, as a later setenv may invalidate getenv's pointer. An unset variable
    // leaves the optional empty, and Set then unsets it again on restoring.
    if (const char* value = std::getenv(name))
      into = value;
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  std::optional<std::string> saved_state_;
  std::optional<std::string> saved_home_;
};

TEST_P(ScoresDirectoryIn, FollowsTheBaseDirectoryRules) {
  Set("XDG_STATE_HOME", GetParam().xdg_state_home);
  Set("HOME", GetParam().home);
  std::optional<std::filesystem::path> directory = ScoresDirectory();
  if (GetParam().directory) {
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->string(), *GetParam().directory);
  } else {
    EXPECT_FALSE(directory) << *directory;
  }
}

// An empty or relative XDG_STATE_HOME counts as unset: "state" with HOME /home/ada gives
// /home/ada/.local/state/korvand. HOME must be absolute too, so "ada" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoresDirectoryIn,
    ::testing::Values(Place{"StateHome", "/var/state", "/home/ada", "/var/state/korvand"},
                      Place{"StateHomeAlone", "/var/state", std::nullopt, "/var/state/korvand"},
                      Place{"Home", std::nullopt, "/home/ada", "/home/ada/.local/state/korvand"},
                      Place{"EmptyStateHome", "", "/home/ada", "/home/ada/.local/state/korvand"},
                      Place{"RelativeStateHome", "state", "/home/ada",
                            "/home/ada/.local/state/korvand"},
                      Place{"RelativeHome", std::nullopt, "ada", std::nullopt},
                      Place{"Neither", std::nullopt, std::nullopt, std::nullopt},
                      Place{"BothRelative", "./state", "", std::nullopt}),
    [](const ::testing::TestParamInfo<Place>& info) { return info.param.name; });

}  // namespace
}  // namespace korvand::scores
