// Keys over text that is not valid UTF-8 (bytes of an old code page, cut sequences): the
// bytes that are no characters stay what they are, so different texts stay different keys.
#include "fixture.h"

namespace {

using fixture::SongRec;

class InvalidTextTest : public fixture::TempDir {
protected:
    SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    rt::Key KeyID{&Songs, 1}, ByTitle{&Songs, 4};

    void SetUp() override {
        fixture::TempDir::SetUp();
        ASSERT_EQ(Songs.Create(), 0) << rt::FileErrorText();
        ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
    }
};

TEST_F(InvalidTextTest, DifferentBytesAreDifferentKeysWhileLettersStillFold) {
    // ByTitle (title, artist) is unique and ignores letter case.
    struct Song {
        const char* title;
        int id;
        int error; // of the add
    } songs[] = {
        {"A\xff", 1, 0},
        {"A\xfe", 2, 0},                   // differs only in the byte that is no character
        {"Caf\xe9", 3, 0},                 // a Windows-1252 "é"
        {"Caf\xc3\xa9", 4, 0},             // the real "é" is another text
        {"Caf\xc3", 5, 0},                 // a cut sequence
        {"a\xff", 6, rt::ErrDuplicateKey}, // the letters around the byte still fold
        {"CAF\xe9", 7, rt::ErrDuplicateKey},
        {"\xff\xfe", 8, 0},
        {"\xfe\xff", 9, 0},
    };
    for (const auto& s : songs) {
        Songs.Clear();
        SNG.Title = s.title;
        SNG.Artist = "Artist";
        SNG.ID = s.id;
        EXPECT_EQ(Songs.Add(), s.error) << s.id;
    }
    EXPECT_EQ(Songs.Records(), 7);
    // A get through the key finds each record by its own text, in any letter case.
    for (const auto& s : songs) {
        if (s.error)
            continue;
        Songs.Clear();
        SNG.Title = s.title;
        SNG.Artist = "ARTIST";
        ASSERT_EQ(Songs.Get(ByTitle), 0) << s.id;
        EXPECT_EQ(SNG.ID, s.id);
        EXPECT_EQ(SNG.Title.str(), s.title) << s.id;
    }
    // A record changed to another invalid text keeps the key apart from the first.
    SNG.ID = 2;
    ASSERT_EQ(Songs.Get(KeyID), 0);
    SNG.Title = "A\xfd";
    EXPECT_EQ(Songs.Put(), 0);
    SNG.Title = "A\xff";
    EXPECT_EQ(Songs.Put(), rt::ErrDuplicateKey);
}

} // namespace
