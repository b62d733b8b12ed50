#include "V3D/TempFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TempFile, IsEmptyWritableAndNamelessAfterItsTest) {
    std::FILE* file = V3D::robustTmpfile();
    ASSERT_NE(file, nullptr);
    struct stat status;
    ASSERT_EQ(fstat(fileno(file), &status), 0);
    EXPECT_EQ(status.st_size, 0) << "the probe's bytes are gone";
    EXPECT_EQ(status.st_nlink, 0u) << "no name is left in any folder";
    EXPECT_EQ(std::ftell(file), 0);

    const char text[] = "abc";
    ASSERT_EQ(std::fwrite(text, 1, 3, file), 3u);
    std::rewind(file);
    char back[8] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, file), 3u);
    EXPECT_STREQ(back, "abc");
    std::fclose(file);
}

// Exits with 0 when no temporary file could be made while no new file can
// be opened at all.
void tryWithoutFileHandles() {
    rlimit none;
    none.rlim_cur = none.rlim_max = 0;
    setrlimit(RLIMIT_NOFILE, &none);
    // Leaves at once: exit handlers would want files of their own.
    _exit(V3D::robustTmpfile() == nullptr ? 0 : 1);
}

TEST(TempFileDeathTest, WithNoPlaceLeftItSaysSoAndAnswersNull) {
    EXPECT_EXIT(tryWithoutFileHandles(), ::testing::ExitedWithCode(0),
                "Unable to create a temporary file; robustTmpfile returning NULL\n");
}

}  // namespace
