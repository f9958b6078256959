// File names past what Linux can open must not be cut down to the name of
// some other file that happens to exist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dosnames/dos_names.h"
#include "fault_harness.h"

namespace {

TEST(DosNameFaults, NameCutAtThePathLimitIsNoFile)
{
    std::string dir = scratch_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Directories of 200 characters down to a file whose relative name is
    // exactly 4095 characters, the most a resolved name holds.
    std::string path;
    while (path.size() + 201 < 4095) {
        path += std::string(200, 'd');
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        path += "/";
    }
    std::string file = path + std::string(4095 - path.size(), 'f');
    ASSERT_EQ(file.size(), 4095u);
    put_file(file, "x");
    ASSERT_TRUE(dos_file_exists(file.c_str()));
    std::string longer = file + "ghost";
    EXPECT_FALSE(dos_file_exists(longer.c_str()));
    EXPECT_EQ(dos_fopen(longer.c_str(), "rb"), nullptr);
}

} // namespace
