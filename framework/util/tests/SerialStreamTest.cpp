// Serial streams: indices handed out on first reference, references resolved after the whole layout
// is read, generations, and damaged object counts.
#include "framework/util/SerialStream.h"

#include "TestFiles.h"

namespace {

// A stored object that refers to up to two others.
struct Node : SerialObject {
    int32_t value = 0;
    Node* first = nullptr;
    Node* second = nullptr;

    void Write(SerialStream& s) {
        s.WriteObjectRef(this);   // registers and writes the own index
        s.WriteClassVersion("Node", 1);
        s.WriteSInt32(value);
        s.WriteObjectRef(first);
        s.WriteObjectRef(second);
    }
    void Read(SerialStream& s) {
        serialId = s.ReadSInt32();
        s.RegisterObject(this);
        EXPECT_EQ(s.ReadClassVersion("Node"), 1);
        value = s.ReadSInt32();
        first = reinterpret_cast<Node*>(s.ReadObjectRef());
        second = reinterpret_cast<Node*>(s.ReadObjectRef());
    }
    void Resolve(SerialStream& s) {
        for (Node** field : {&first, &second}) {
            auto stored = reinterpret_cast<uintptr_t>(*field);
            if (s.IsObjectRef(stored)) *field = dynamic_cast<Node*>(s.ResolveObjectRef(stored));
        }
    }
};

class SerialFiles : public TempFolderTest {};

TEST_F(SerialFiles, SharedReferencesRoundTripThroughAFile) {
    Node r, a, b;
    r.value = 10;
    a.value = 20;
    b.value = 30;
    r.first = &a;
    r.second = &b;
    b.first = &a;   // a is shared
    FWDynamicString path(Path("layout.bin").c_str());
    {
        GlobalSerialStream out(path, SerialStream::kWriting, 0);
        r.Write(out);
        a.Write(out);
        b.Write(out);
        out.FinishWriting();
        EXPECT_EQ(r.serialId, 1);
        EXPECT_EQ(a.serialId, 2);
        EXPECT_EQ(b.serialId, 3);
    }
    std::vector<unsigned char> bytes = ReadFile(path.GetText());
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + 1, bytes.begin() + 5)), (std::vector<unsigned char>{0, 0, 0, 4}));

    Node r2, a2, b2;
    GlobalSerialStream in(path, SerialStream::kReading, 0);
    EXPECT_EQ(in.GetObjectCount(), 4);
    r2.Read(in);
    a2.Read(in);
    b2.Read(in);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r2.first), 5u);   // index 2 kept as 2i + 1 until resolved
    for (Node* n : {&r2, &a2, &b2}) n->Resolve(in);
    EXPECT_EQ(r2.first, &a2);
    EXPECT_EQ(r2.second, &b2);
    EXPECT_EQ(b2.first, &a2);
    EXPECT_EQ(a2.first, nullptr);   // a null reference stays null
    EXPECT_EQ(b2.value, 30);
    EXPECT_TRUE(in.IsAtEnd());
}

TEST(GlobalSerialStream, ResolvingStoredValues) {
    const unsigned char header[] = {1, 0, 0, 0, 4};
    GlobalSerialStream in(header, sizeof header, SerialStream::kReading);
    Node objects[3];
    for (int i = 0; i < 3; ++i) {
        objects[i].serialId = i + 1;
        in.RegisterObject(&objects[i]);
    }
    EXPECT_EQ(in.ResolveObjectRef(3), &objects[0]);
    EXPECT_EQ(in.ResolveObjectRef(5), &objects[1]);
    EXPECT_EQ(in.ResolveObjectRef(7), &objects[2]);
    EXPECT_EQ(in.ResolveObjectRef(9), nullptr);   // outside the table
    EXPECT_EQ(in.ResolveObjectRef(1), nullptr);   // index 0 stands for no object
    EXPECT_EQ(in.ResolveObjectRef(0), nullptr);
    EXPECT_EQ(in.ResolveObjectRef(4), nullptr);
    EXPECT_FALSE(in.IsObjectRef(0));
    Node outside;
    outside.serialId = 7;
    in.RegisterObject(&outside);   // ignored
    in.RegisterObject(nullptr);
}

TEST(GlobalSerialStream, OneIndexPerObjectAndStreamEvenAfterManyStreams) {
    Node a;
    {
        GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
        out.WriteObjectRef(&a);
        out.WriteObjectRef(&a);
        out.WriteObjectRef(nullptr);
        EXPECT_EQ(a.serialId, 1);
        EXPECT_EQ(out.GetObjectCount(), 2);
    }
    Node b;
    // Past 32767 streams a 16-bit stamp would never match again; the 32-bit stamp does.
    for (int i = 0; i < 33000; ++i) SerialStream skip(nullptr, 0, SerialStream::kWriting);
    GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
    out.WriteObjectRef(&b);
    out.WriteObjectRef(&a);
    out.WriteObjectRef(&a);
    EXPECT_EQ(b.serialId, 1);
    EXPECT_EQ(a.serialId, 2);
    EXPECT_EQ(out.GetObjectCount(), 3);
    out.FinishWriting();
    const unsigned char* block = out.GetMemoryBlock();
    EXPECT_EQ(block[4], 3);
    EXPECT_EQ(block[8], 1);    // b
    EXPECT_EQ(block[12], 2);   // a, twice
    EXPECT_EQ(block[16], 2);
}

TEST(GlobalSerialStream, DamagedObjectCounts) {
    const unsigned char negative[] = {1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_THROW(GlobalSerialStream(negative, sizeof negative, SerialStream::kReading), FWReadFailedException);
    const unsigned char huge[] = {1, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_THROW(GlobalSerialStream(huge, sizeof huge, SerialStream::kReading), FWReadFailedException);
    const unsigned char cut[] = {1, 0, 0};
    EXPECT_THROW(GlobalSerialStream(cut, sizeof cut, SerialStream::kReading), FWReadFailedException);
    const unsigned char none[] = {7, 0, 0, 0, 0, 0, 0, 0, 2};   // the format byte's value is ignored
    GlobalSerialStream empty(none, sizeof none, SerialStream::kReading);
    uintptr_t stored = empty.ReadObjectRef();
    EXPECT_EQ(stored, 5u);
    EXPECT_EQ(empty.ResolveObjectRef(stored), nullptr);
}

TEST(SerialStream, BaseOperationsDoNothing) {
    SerialStream s(nullptr, 0, SerialStream::kWriting);
    Node a;
    s.WriteObjectRef(&a);
    s.RegisterObject(&a);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(a.serialId, 0);
    EXPECT_FALSE(s.IsObjectRef(3));
    EXPECT_EQ(s.ResolveObjectRef(3), nullptr);
    s.SetFormatVersion(2);
    EXPECT_EQ(s.GetFormatVersion(), 2);
    {
        SerialStreamPositionGuard guard(s);
        s.WriteSInt32(1);
    }
    EXPECT_EQ(s.GetPosition(), 0u);
}

}  // namespace
