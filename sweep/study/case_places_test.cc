#include "sweep/study/case_places.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sweep/paths.h"

namespace sweep {
namespace {

// A study of count cases in the folder "g", case k of the group groups
// gives it (none: a group of its own).
Study study_of(std::size_t count, const std::map<std::size_t, std::string>& groups) {
  Study study;
  study.stem = "c";
  study.extension = ".inp";
  study.template_path = in_dir("elsewhere", "t.inp");
  study.into.pieces.assign(1, TemplatePiece{"g", "", 0, 0});
  study.count = count;
  study.case_of = [](std::size_t) { return StudyCase{}; };
  study.group_of = [groups](std::size_t k) {
    const auto at = groups.find(k);
    return at == groups.end() ? std::string() : at->second;
  };
  return study;
}

// The last name of case k's folder ("0000", or "g" for "g" itself).
std::string below(const Places& places, std::size_t k) {
  const std::string& folder = places.folders[places.folder_of[k]];
  return folder.substr(folder.find_last_of("/\\") + 1);
}

// The cases of a group stay in the subfolder of its first case, however far
// apart they are and however full that subfolder is; the cases after them
// go on filling subfolders of kCasesPerFolder.
TEST(CasePlaces, AGroupSharesTheSubfolderOfItsFirstCase) {
  std::map<std::size_t, std::string> groups{{10, "late"}, {1200, "late"}, {1900, "late"}};
  for (std::size_t k = 995; k <= 1005; ++k) groups[k] = "chain";
  Places places;
  ASSERT_TRUE(place_cases(study_of(2100, groups), places));
  std::map<std::string, std::size_t> held;
  for (std::size_t k = 0; k < 2100; ++k) ++held[below(places, k)];
  // The chain of 11 does not fit in what 0000 has left: it begins 0001,
  // whose room it takes as single cases would.
  EXPECT_EQ(held, (std::map<std::string, std::size_t>{{"0000", 997}, {"0001", 1000}, {"0002", 103}}));
  for (const std::size_t k : {10u, 1200u, 1900u}) EXPECT_EQ(below(places, k), "0000") << k;
  for (const std::size_t k : {995u, 1005u, 1006u}) EXPECT_EQ(below(places, k), "0001") << k;

  // Each in a folder of its own: a group in the folder of its first case.
  Study own = study_of(3, {{0, "x"}, {2, "x"}});
  own.folder_per_case = true;
  ASSERT_TRUE(place_cases(own, places));
  EXPECT_EQ(case_folder(places, 0), in_dir(places.folders[0], "c_001"));
  EXPECT_EQ(case_folder(places, 1), in_dir(places.folders[0], "c_002"));
  EXPECT_EQ(case_folder(places, 2), case_folder(places, 0));
  EXPECT_EQ(input_path(own, places, 2), in_dir(case_folder(places, 0), "c_003.inp"));
}

}  // namespace
}  // namespace sweep
