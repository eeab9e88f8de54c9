/*
 * Checks that a gallery pick is answered exactly once, with a path or with nothing when it is
 * cancelled, and that the pictures folder comes from the environment. Picks, kept paths and
 * cancels go through static Gallery calls, so the order of the calls within a test decides which
 * pick gets which answer.
 */
#include "platform/device.h"
#include "tests/support/SceneFixture.h"

#include <cstdlib>

namespace kv::test {
namespace {

class GalleryTest : public SceneFixture {
protected:
    // Answers in order of arrival; nullopt is a cancelled pick.
    std::vector<std::optional<std::string>> answers;
    Gallery::Answer Record() {
        return [this](std::optional<std::string> p) { answers.push_back(std::move(p)); };
    }
};

TEST_F(GalleryTest, AnswersComeOnceForTheOpenPickOrForTheNextOne) {
    Gallery::GetImageFromGallery(Record(), "Select a PNG image", "image/png");
    EXPECT_TRUE(Gallery::isPicking());
    Gallery::Provide("/pictures/a.png");
    Gallery::Provide("/pictures/b.png");  // no pick open: kept for the next one
    EXPECT_FALSE(Gallery::isPicking());
    Gallery::GetImageFromGallery(Record(), "Select a PNG image", "image/png");
    Gallery::GetImageFromGallery(Record(), "Select a PNG image", "image/png");  // cancels nothing: none open
    Gallery::Cancel();
    // No pick is open any more, so this one adds no fourth answer.
    Gallery::Cancel();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "/pictures/a.png");
    EXPECT_EQ(answers[1], "/pictures/b.png");
    EXPECT_EQ(answers[2], std::nullopt);
}

TEST_F(GalleryTest, APickOpenedOverAnotherCancelsTheFirst) {
    Gallery::GetImageFromGallery(Record(), "first", "image/png");
    Gallery::GetImageFromGallery(Record(), "second", "image/png");
    Gallery::Provide("/p.png");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_EQ(answers[1], "/p.png");
}

TEST(GalleryFolder, PicturesFolderFollowsXdgElseHome) {
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned; afterwards old only
    // tells whether the variable was set.
    std::string keep = old ? old : "";
    setenv("XDG_PICTURES_DIR", "/srv/pics", 1);
    EXPECT_EQ(Gallery::PicturesFolder(), "/srv/pics");
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(Gallery::PicturesFolder(), std::string(std::getenv("HOME")) + "/Pictures");
    if (old) setenv("XDG_PICTURES_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace kv::test
