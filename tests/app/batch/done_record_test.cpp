#include "app/batch/done_record.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

const std::string kVersion = "Tavlo 9.9";

ShrinkOptions Settings(int effort, bool zopfli, MetadataPolicy strip, bool keepInterlace) {
    ShrinkOptions settings;
    settings.Effort = effort;
    settings.Zopfli = zopfli;
    settings.Strip = strip;
    settings.KeepInterlace = keepInterlace;
    return settings;
}

DoneRecord Record() {
    DoneRecord record;
    record.Version = kVersion;
    record.Settings = Settings(2, false, MetadataPolicy::Safe, false);
    record.Size = 1234;
    record.ModificationTime = {1700000000, 5};
    record.ChangeFrom = {1700000100, 999999999};
    record.ChangeUntil = {1700000101, 99999999};
    return record;
}

// The file as the record saw it, its change time within the span.
FileIdentity RecordedFile() {
    FileIdentity file;
    file.Size = 1234;
    file.ModificationTime = {1700000000, 5};
    file.ChangeTime = {1700000101, 0};
    return file;
}

TEST(DoneRecordTest, TextReadsBackAndAnythingElseIsNoRecord) {
    const std::string text = FormatDoneRecord(Record());
    EXPECT_EQ(text,
              "version=Tavlo 9.9;effort=2;zopfli=0;strip=safe;keep-interlace=0;size=1234;"
              "mtime=1700000000.000000005;ctime=1700000100.999999999-1700000101.099999999");
    const std::optional<DoneRecord> parsed = ParseDoneRecord(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(FormatDoneRecord(*parsed), text);
    EXPECT_TRUE(RecordCovers(*parsed, RecordedFile(), Record().Settings, kVersion));

    DoneRecord strong = Record();
    strong.Settings = Settings(3, true, MetadataPolicy::All, true);
    EXPECT_EQ(FormatDoneRecord(*ParseDoneRecord(FormatDoneRecord(strong))),
              FormatDoneRecord(strong));

    const char* const broken[] = {
        "",
        "version=Tavlo 9.9",
        // each field wrong in turn
        "version=;effort=2;zopfli=0;strip=safe;keep-interlace=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=two;zopfli=0;strip=safe;keep-interlace=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=2;zopfli=yes;strip=safe;keep-interlace=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=2;zopfli=0;strip=most;keep-interlace=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=2;zopfli=0;strip=safe;keep-interlace=0;size=-;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=2;zopfli=0;strip=safe;keep-interlace=0;size=1;mtime=1.5;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=2;zopfli=0;strip=safe;keep-interlace=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000",
        // a field twice, a field missing, a field unknown
        "version=T;effort=2;effort=2;strip=safe;keep-interlace=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
        "version=T;effort=2;zopfli=0;strip=safe;keep-interlace=0;size=1;mtime=1.000000000",
        "version=T;effort=2;zopfli=0;strip=safe;colour=0;size=1;mtime=1.000000000;"
        "ctime=1.000000000-2.000000000",
    };
    for (const char* text : broken) EXPECT_FALSE(ParseDoneRecord(text)) << text;
}

TEST(DoneRecordTest, StrongerOrEqualSettingsCoverWeakerOnes) {
    using M = MetadataPolicy;
    struct Case {
        ShrinkOptions recorded, wanted;
        bool covers;
    };
    const Case cases[] = {
        {Settings(2, false, M::Safe, false), Settings(2, false, M::Safe, false), true},
        {Settings(3, false, M::Safe, false), Settings(1, false, M::Safe, false), true},
        {Settings(2, false, M::Safe, false), Settings(3, false, M::Safe, false), false},
        {Settings(2, true, M::Safe, false), Settings(2, false, M::Safe, false), true},
        {Settings(2, false, M::Safe, false), Settings(2, true, M::Safe, false), false},
        {Settings(2, false, M::All, false), Settings(2, false, M::Safe, false), true},
        {Settings(2, false, M::Safe, false), Settings(2, false, M::None, false), true},
        {Settings(2, false, M::Safe, false), Settings(2, false, M::All, false), false},
        {Settings(2, false, M::None, false), Settings(2, false, M::Safe, false), false},
        {Settings(2, false, M::Safe, false), Settings(2, false, M::Safe, true), true},
        {Settings(2, false, M::Safe, true), Settings(2, false, M::Safe, false), false},
        {Settings(3, true, M::All, false), Settings(1, false, M::None, true), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(AtLeastAsStrong(cases[i].recorded, cases[i].wanted), cases[i].covers)
            << "case " << i;
    }
}

// A file made with the colour of clear pixels kept may still be made
// smaller with it free; the record of the default settings stays as it was.
TEST(DoneRecordTest, FreeClearColourIsRecordedAndCoversOnlyItself) {
    DoneRecord free = Record();
    free.Settings.FreeClearColour = true;
    const std::string text = FormatDoneRecord(free);
    EXPECT_NE(text.find(";keep-interlace=0;alpha=1;size="), std::string::npos) << text;
    const std::optional<DoneRecord> parsed = ParseDoneRecord(text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->Settings.FreeClearColour);
    EXPECT_TRUE(AtLeastAsStrong(free.Settings, Record().Settings));
    EXPECT_FALSE(AtLeastAsStrong(Record().Settings, free.Settings));
    EXPECT_FALSE(
        ParseDoneRecord("version=T;effort=2;zopfli=0;strip=safe;keep-interlace=0;alpha=0;size=1;"
                        "mtime=1.000000000;ctime=1.000000000-2.000000000"));
}

TEST(DoneRecordTest, AnyChangeOfTheFileOrAnotherVersionEndsTheCover) {
    const ShrinkOptions wanted = Record().Settings;
    EXPECT_FALSE(RecordCovers(Record(), RecordedFile(), wanted, "Tavlo 9.10"));
    struct Case {
        const char* change;
        void (*apply)(FileIdentity&);
    };
    const Case cases[] = {
        {"size", [](FileIdentity& f) { f.Size += 1; }},
        {"modification time", [](FileIdentity& f) { f.ModificationTime.tv_nsec += 1; }},
        // Set back to what it was, the modification time hides an edit; the
        // change time after the record's span does not.
        {"change time after the span",
         [](FileIdentity& f) {
             f.ChangeTime = {1700000101, 100000000};
         }},
        {"change time before the span",
         [](FileIdentity& f) {
             f.ChangeTime = {1700000100, 999999998};
         }},
    };
    for (const Case& c : cases) {
        FileIdentity file = RecordedFile();
        c.apply(file);
        EXPECT_FALSE(RecordCovers(Record(), file, wanted, kVersion)) << c.change;
    }
    FileIdentity atEdges = RecordedFile();
    for (const timespec edge : {Record().ChangeFrom, Record().ChangeUntil}) {
        atEdges.ChangeTime = edge;
        EXPECT_TRUE(RecordCovers(Record(), atEdges, wanted, kVersion));
    }
}

}  // namespace
}  // namespace tavlo
