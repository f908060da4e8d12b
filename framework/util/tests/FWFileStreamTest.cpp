// File streams through real files: typed round trips, reopening, short reads, temporary files, and the
// safe writer's backups and failures.
#include "framework/util/FWFileStream.h"

#include "TestFiles.h"

#include <cstring>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<unsigned char>;

class FileStreams : public TempFolderTest {
protected:
    FWDynamicString P(const std::string& name) const { return FWDynamicString(Path(name).c_str()); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
    std::string Content(const std::string& name) const {
        Bytes b = ReadFile(Path(name));
        return std::string(b.begin(), b.end());
    }
};

TEST_F(FileStreams, BigEndianRoundTripOfEveryType) {
    {
        FWFileStream out(kFWWriteOnly, kFWBigEndian, P("n.dat"));
        out.WriteBool(true);
        out.WriteSInt16(-2);
        out.WriteUInt16(0xABCD);
        out.WriteSInt32(0x01020304);
        out.WriteUInt32(0xFFFFFFFE);
        out.WriteFloat32(0.5f);
        out.WriteFloat64(1.0);
        out.WriteLongDouble(-2.25);
        out.WriteChar('z');
        out.WriteSInt8(-1);
        out.WriteUInt8(200);
    }
    EXPECT_EQ(ReadFile(Path("n.dat")),
              (Bytes{1, 0xFF, 0xFE, 0xAB, 0xCD, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0, 0, 0,
                     0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0x02, 0, 0, 0, 0, 0, 0, 'z', 0xFF, 200}));
    FWFileStream in(kFWReadOnly, kFWBigEndian, P("n.dat"));
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadSInt16(), -2);
    EXPECT_EQ(in.ReadUInt16(), 0xABCD);
    EXPECT_EQ(in.ReadSInt32(), 0x01020304);
    EXPECT_EQ(in.ReadUInt32(), 0xFFFFFFFEu);
    EXPECT_EQ(in.ReadFloat32(), 0.5f);
    EXPECT_EQ(in.ReadFloat64(), 1.0);
    EXPECT_EQ(in.ReadLongDouble(), -2.25);
    EXPECT_EQ(in.ReadChar(), 'z');
    EXPECT_EQ(in.ReadSInt8(), -1);
    EXPECT_EQ(in.ReadUInt8(), 200);
    EXPECT_THROW(in.ReadUInt8(), FWReadFailedException);
}

TEST_F(FileStreams, ClosedStreamReopensWithoutTruncatingAtTheStart) {
    FWFileStream s(kFWWriteOnly, kFWBigEndian, P("r.dat"));
    s.WriteUInt32(0x41424344);
    s.WriteUInt32(0x45464748);
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    s.WriteUInt8('x');   // reopened at position 0
    EXPECT_TRUE(s.IsOpen());
    s.Close();
    EXPECT_EQ(Content("r.dat"), "xBCDEFGH");
    EXPECT_THROW(s.ReadUInt8(), FWReadAccessException);
}

TEST_F(FileStreams, ShortReadsAndSizes) {
    WriteFile(Path("s.dat"), std::string("0123456789"));
    FWFileStream s(kFWReadOnly, kFWBigEndian, P("s.dat"));
    s.SetPosition(6);
    char buffer[10];
    std::memset(buffer, 'q', sizeof buffer);
    EXPECT_EQ(s.Read(buffer, 10), 4u);   // the bytes that exist, no exception
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(buffer[4], 0);             // the rest is zeroed
    s.SetPosition(8);
    EXPECT_THROW(s.ReadSInt32(), FWReadFailedException);
    s.SetPosition(5);
    EXPECT_EQ(s.GetSize(), 10u);
    EXPECT_EQ(s.GetPosition(), 5u);
    EXPECT_THROW(s.WriteUInt8(1), FWWriteAccessException);

    EXPECT_THROW(FWFileStream(kFWReadOnly, kFWBigEndian, P("missing.dat")), FWOpenFailedException);
    EXPECT_THROW(FWFileStream(7, kFWBigEndian, P("s.dat")), FWOpenFailedException);
}

TEST_F(FileStreams, ReadWriteStreamSwitchesBetweenWritingAndReading) {
    FWFileStream s(kFWReadWrite, kFWLittleEndian, P("rw.dat"));
    s.WriteSInt32(7);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadSInt32(), 7);
    s.WriteSInt32(9);   // straight after a read
    s.SetPosition(4);
    EXPECT_EQ(s.ReadSInt32(), 9);
    EXPECT_EQ(s.GetSize(), 8u);
    s.SetPosition(20);  // beyond the end: a write extends the file there
    s.WriteUInt8(1);
    EXPECT_EQ(s.GetSize(), 21u);
}

TEST_F(FileStreams, TemporaryFilesAreDistinctPrivateAndDeleted) {
    std::string first, second;
    {
        FWTempFileStream a(kFWReadWrite, kFWBigEndian);
        FWTempFileStream b(kFWReadWrite, kFWBigEndian);
        first = a.GetPath().GetText();
        second = b.GetPath().GetText();
        EXPECT_NE(first, second);
        EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
        a.WriteUInt32(5);
        a.SetPosition(0);
        EXPECT_EQ(a.ReadUInt32(), 5u);
        struct stat info;
        ASSERT_EQ(stat(first.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(stat(std::filesystem::path(first).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));

    // A name that exists already is passed over.
    std::string next = FWU_MakeTempFilePath().GetText();
    WriteFile(next, std::string("taken"));
    FWTempFileStream c(kFWWriteOnly, kFWBigEndian);
    EXPECT_NE(std::string(c.GetPath().GetText()), next);
    std::filesystem::remove(next);
}

TEST_F(FileStreams, BackupNamesAreNeverCut) {
    FWFilePath name;
    FWSafeFileWriter::MakeBackupName(FWDynamicString("/d/a.dat"), name, 0);
    EXPECT_STREQ(name.GetText(), "/d/a.dat");
    FWSafeFileWriter::MakeBackupName(FWDynamicString("/d/a.dat"), name, 1);
    EXPECT_STREQ(name.GetText(), "/d/a.dat.bak");
    FWSafeFileWriter::MakeBackupName(FWDynamicString("/d/a.dat"), name, 3);
    EXPECT_STREQ(name.GetText(), "/d/a.dat.bak 3");
    FWSafeFileWriter::MakeBackupName(FWDynamicString("a.dat"), name, 2);
    EXPECT_STREQ(name.GetText(), "a.dat.bak 2");
    // Two documents that share their first 27 characters keep apart backups.
    std::string longName = "/d/" + std::string(30, 'n');
    FWSafeFileWriter::MakeBackupName(FWDynamicString(longName.c_str()), name, 1);
    EXPECT_EQ(std::string(name.GetText()), longName + ".bak");
}

TEST_F(FileStreams, SafeWriterOnANewTargetWritesItDirectly) {
    FWSafeFileWriter writer(kFWBigEndian, P("new.dat"), 2);
    EXPECT_STREQ(writer.GetTemporaryPath().GetText(), Path("new.dat").c_str());
    writer.GetStream().WriteUInt32(0x6E657721);
    writer.Commit();
    EXPECT_EQ(Content("new.dat"), "new!");
    EXPECT_FALSE(Exists("new.dat.bak"));
}

TEST_F(FileStreams, SafeWriterRotatesBackups) {
    WriteFile(Path("a.dat"), std::string("v1"));
    WriteFile(Path("a.dat.bak"), std::string("v0"));
    std::filesystem::permissions(folder / "a.dat", std::filesystem::perms(0640));
    for (const char* content : {"v2", "v3"}) {
        FWSafeFileWriter writer(kFWBigEndian, P("a.dat"), 2);
        EXPECT_STRNE(writer.GetTemporaryPath().GetText(), Path("a.dat").c_str());
        writer.GetStream().Write(content, 2);
        writer.Commit();
    }
    EXPECT_EQ(Content("a.dat"), "v3");
    struct stat info;
    ASSERT_EQ(stat(Path("a.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);   // the document keeps its permissions
    EXPECT_EQ(Content("a.dat.bak"), "v2");
    EXPECT_EQ(Content("a.dat.bak 2"), "v1");   // v0 went out as the oldest
    EXPECT_FALSE(Exists("a.dat.bak 3"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

TEST_F(FileStreams, SafeWriterWithoutBackupsClearsStaleOnes) {
    WriteFile(Path("b.dat"), std::string("old"));
    WriteFile(Path("b.dat.bak"), std::string("x"));
    WriteFile(Path("b.dat.bak 2"), std::string("y"));
    WriteFile(Path("b.dat.bak 4"), std::string("not consecutive"));
    FWSafeFileWriter writer(kFWBigEndian, P("b.dat"), 0);
    writer.GetStream().Write("new", 3);
    writer.Commit();
    EXPECT_EQ(Content("b.dat"), "new");
    EXPECT_FALSE(Exists("b.dat.bak"));
    EXPECT_FALSE(Exists("b.dat.bak 2"));
    EXPECT_TRUE(Exists("b.dat.bak 4"));
}

TEST_F(FileStreams, AnAbandonedSaveLeavesTheOldDocumentAndNoTemporaryFile) {
    WriteFile(Path("c.dat"), std::string("keep me"));
    try {
        FWSafeFileWriter writer(kFWBigEndian, P("c.dat"), 1);
        writer.GetStream().Write("half", 4);
        throw FWWriteFailedException();   // the save fails half-way
    } catch (const FWWriteFailedException&) {
    }
    EXPECT_EQ(Content("c.dat"), "keep me");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // When the document did not exist, nothing of the failed save stays under its name.
    try {
        FWSafeFileWriter writer(kFWBigEndian, P("fresh.dat"), 1);
        writer.GetStream().Write("half", 4);
        throw FWWriteFailedException();
    } catch (const FWWriteFailedException&) {
    }
    EXPECT_FALSE(Exists("fresh.dat"));
}

TEST_F(FileStreams, ACommitThatCannotFinishThrowsAndKeepsTheOldDocument) {
    // A folder stands where the backup must go: keeping the old document as generation 1 fails.
    WriteFile(Path("d.dat"), std::string("old"));
    std::filesystem::create_directory(folder / "d.dat.bak 2");
    WriteFile(Path("d.dat.bak 2/inside"), std::string("z"));   // and it cannot be deleted either
    {
        FWSafeFileWriter writer(kFWBigEndian, P("d.dat"), 2);
        writer.GetStream().Write("new", 3);
        EXPECT_THROW(writer.Commit(), FWWriteFailedException);
        EXPECT_FALSE(writer.IsCommitted());
    }
    EXPECT_EQ(Content("d.dat"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

    // The final rename fails: the document's name is taken by a folder that is not empty.
    std::filesystem::create_directory(folder / "e.dat");
    WriteFile(Path("e.dat/inside"), std::string("z"));
    {
        FWSafeFileWriter writer(kFWBigEndian, P("e.dat"), 0);
        writer.GetStream().Write("new", 3);
        EXPECT_THROW(writer.Commit(), FWWriteFailedException);
    }
    EXPECT_EQ(Content("e.dat/inside"), "z");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

}  // namespace
