// The toolkit's OLE data object, clipboard and drag source under Wine: one
// entry per format with reads bounded by the block's size, the format
// enumerator, media from other programs copied only in known forms, the
// local-copy test (only this process's own data, never private values alone),
// copy and paste through the clipboard into the same and another window,
// clipboard data written by another program, and a drag released over no
// accepting target.
#include <windows.h>
#include <ole2.h>

#include "gui_support.h"
#include "log_capture.h"

#include "uik/ole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Registered once per process through the function-local static; the same name gives the same id
// in any program, so the foreign clipboard data below lands under this format.
unsigned int payloadFormat() {
    static unsigned int format = RegisterClipboardFormatA("Tolvex Test Payload");
    return format;
}

// Counts each callback. copy adds a four-byte "rows" payload only while give is true; with give
// false the && skips setData and copy reports failure.
class CopyHooks : public ICopyHooks {
public:
    bool copy(IBase*, IDataObject* data) override {
        ++copies;
        return give && setData(data, payloadFormat(), "rows", 4);
    }
    bool render(IDataObject*) override {
        ++renders;
        return true;
    }
    void dataReleased() override { ++released; }
    bool give = true;
    int copies = 0, renders = 0, released = 0;
};

// canPaste returns answer, where 0 refuses the drop; paste records whether the data was a local
// copy and whether exactly four bytes reading "rows" came back.
class PasteHooks : public IPasteHooks {
public:
    unsigned int canPaste(IBase*, IDataObject*, Point const& p) override {
        ++asks;
        lastPoint = p;
        return answer;
    }
    bool paste(IBase*, IDataObject* data, Point const&) override {
        ++pastes;
        localAtPaste = isLocalCopy(data);
        char buffer[4] = {};
        payloadRead = getData(data, payloadFormat(), buffer, 4) && memcmp(buffer, "rows", 4) == 0;
        return true;
    }
    void dragLeave(IBase*, IDataObject*) override { ++leaves; }
    unsigned int answer = 1;
    int asks = 0, pastes = 0, leaves = 0;
    Point lastPoint;
    bool localAtPaste = false, payloadRead = false;
};

class OleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    void SetUp() override {
        for (Reference<IWindow>* w : {&first, &second}) {
            *w = new gui::TestTop();
            (*w)->create(nullptr);
        }
    }
    void TearDown() override {
        // Empties the OLE clipboard before the windows go, so no test sees a data object left by
        // another.
        OleSetClipboard(nullptr);
        first->destroy();
        second->destroy();
    }
    Reference<IWindow> first, second;
};

FORMATETC formatOf(unsigned int format, DWORD tymed = TYMED_HGLOBAL) {
    FORMATETC f = {(CLIPFORMAT)format, nullptr, DVASPECT_CONTENT, -1, tymed};
    return f;
}

HGLOBAL block(char const* bytes, size_t size) {
    // A moveable block holding a copy of the bytes; the caller owns it unless it is handed to
    // SetData with release set.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

TEST_F(OleTest, DataObjectKeepsOneEntryPerFormatAndReadsWithinTheBlock) {
    Reference<CopyHooks> hooks(new CopyHooks);
    IDataObject* data = createDataObject(hooks);
    ASSERT_TRUE(setData(data, payloadFormat(), "abcd", 4));
    // The second write replaces the first under the same format rather than adding an entry, so
    // the read below sees wxyz.
    ASSERT_TRUE(setData(data, payloadFormat(), "wxyz", 4));
    char buffer[8] = {};
    EXPECT_TRUE(getData(data, payloadFormat(), buffer, 4));
    EXPECT_EQ(std::string("wxyz"), std::string(buffer, 4));
    memset(buffer, 0, sizeof(buffer));
    // Reading fewer bytes than stored copies only those: two bytes land, the rest of the zeroed
    // buffer stays untouched. Asking for five from a four-byte block then fails rather than
    // reading past it.
    EXPECT_TRUE(getData(data, payloadFormat(), buffer, 2));
    EXPECT_EQ(std::string("wx\0\0", 4), std::string(buffer, 4));
    EXPECT_FALSE(getData(data, payloadFormat(), buffer, 5));
    EXPECT_FALSE(hasData(data, dataSourceFormat()));

    FORMATETC stream = formatOf(payloadFormat(), TYMED_ISTREAM);
    FORMATETC unknown = formatOf(dataTargetFormat());
    // The entry is held as a global block, so a stream request gets DV_E_TYMED, while a format
    // never set gets E_NOTIMPL.
    EXPECT_EQ(DV_E_TYMED, data->QueryGetData(&stream));
    EXPECT_EQ(E_NOTIMPL, data->QueryGetData(&unknown));
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(E_NOTIMPL, data->EnumFormatEtc(DATADIR_SET, &formats));
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC got[4];
    ULONG n = 0;
    // Asking for four and getting one, with S_FALSE, confirms the two writes left a single entry.
    EXPECT_EQ(S_FALSE, formats->Next(4, got, &n));
    EXPECT_EQ(1u, n);
    formats->Release();

    // out starts non-null so the next check shows that a failed QueryInterface clears it.
    void* out = data;
    EXPECT_EQ(E_NOINTERFACE, data->QueryInterface(IID_IDropTarget, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, data->QueryInterface(IID_IDataObject, nullptr));
    ASSERT_EQ(S_OK, data->QueryInterface(IID_IUnknown, &out));
    static_cast<IUnknown*>(out)->Release();
    {
        LogCapture log;
        dumpFormats(data);
        char line[128];
        snprintf(line, sizeof(line),
                 "clipformat=Tolvex Test Payload (%u), medium=1, lindex=-1, aspect=1",
                 payloadFormat());
        // One line per entry: medium=1 is TYMED_HGLOBAL and aspect=1 is DVASPECT_CONTENT.
        EXPECT_EQ(std::string(line) + "\n", log.text());
    }

    EXPECT_EQ(0, hooks->released);
    data->Release();
    // The hooks hear of the release once the last reference to a data object that held data goes.
    EXPECT_EQ(1, hooks->released);
    // An object that never held data does not report its release.
    createDataObject(hooks)->Release();
    EXPECT_EQ(1, hooks->released);
}

TEST_F(OleTest, EnumeratorWalksSkipsResetsAndClones) {
    IDataObject* data = createDataObject(Reference<CopyHooks>(new CopyHooks));
    unsigned int formats[] = {payloadFormat(), dataSourceFormat(), dataTargetFormat()};
    for (unsigned int f : formats)
        setData(data, f, "1234", 4);
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &e));
    FORMATETC one[3];
    ULONG n = 99;
    EXPECT_EQ(S_FALSE, e->Next(0, one, &n));      // none requested
    EXPECT_EQ(S_FALSE, e->Next(2, one, nullptr)); // several without a count
    // A single item may be fetched without a count; this one moves the position to 1.
    EXPECT_EQ(S_OK, e->Next(1, one, nullptr));
    EXPECT_EQ(formats[0], one[0].cfFormat);
    EXPECT_EQ(S_FALSE, e->Skip(3)); // beyond the end: does not move
    IEnumFORMATETC* clone = nullptr;
    // The clone starts where e stands, at 1, so two fetches give formats[1] and formats[2]; at the
    // end Next returns S_FALSE with n set to 0.
    ASSERT_EQ(S_OK, e->Clone(&clone));
    EXPECT_EQ(S_OK, clone->Next(2, one, &n));
    EXPECT_EQ(2u, n);
    EXPECT_EQ(formats[2], one[1].cfFormat);
    EXPECT_EQ(S_FALSE, clone->Next(1, one, &n));
    EXPECT_EQ(0u, n);
    // e is still at 1, since the failed Skip(3) did not move it; Skip(2) lands exactly on the end
    // with S_OK, and Reset returns it to the first format.
    EXPECT_EQ(S_OK, e->Skip(2));
    EXPECT_EQ(S_OK, e->Reset());
    EXPECT_EQ(S_OK, e->Next(1, one, nullptr));
    EXPECT_EQ(formats[0], one[0].cfFormat);
    clone->Release();
    e->Release();
    data->Release();
}

TEST_F(OleTest, MediaFromOtherProgramsAreCopiedOnlyInKnownFormsAndReadWithinBounds) {
    IDataObject* data = createDataObject(Reference<CopyHooks>(new CopyHooks));
    FORMATETC f = formatOf(payloadFormat());
    // A handle of another kind without a release owner cannot be copied.
    STGMEDIUM gdi = {};
    gdi.tymed = TYMED_GDI;
    gdi.hBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    FORMATETC gdiFormat = formatOf(payloadFormat(), TYMED_GDI);
    // Refused, and with release FALSE the bitmap stays the test's to delete.
    EXPECT_EQ(E_NOTIMPL, data->SetData(&gdiFormat, &gdi, FALSE));
    DeleteObject(gdi.hBitmap);

    // A global block not released to us is copied: later changes stay out.
    STGMEDIUM global = {};
    global.tymed = TYMED_HGLOBAL;
    global.hGlobal = block("abcd", 4);
    // Release FALSE keeps the block with the caller; the data object stores its own copy, so the
    // overwrite and free below do not reach it.
    ASSERT_EQ(S_OK, data->SetData(&f, &global, FALSE));
    memcpy(GlobalLock(global.hGlobal), "zzzz", 4);
    GlobalUnlock(global.hGlobal);
    GlobalFree(global.hGlobal);
    char buffer[4] = {};
    EXPECT_TRUE(getData(data, payloadFormat(), buffer, 4));
    EXPECT_EQ(0, memcmp(buffer, "abcd", 4));

    // A short block and a stream under a format read as no data.
    STGMEDIUM shortBlock = {};
    shortBlock.tymed = TYMED_HGLOBAL;
    shortBlock.hGlobal = block("ab", 2);
    FORMATETC source = formatOf(dataSourceFormat());
    // Release TRUE hands the block to the data object, so the test frees nothing here. Its two
    // bytes cannot fill the four-byte value, so the read fails.
    ASSERT_EQ(S_OK, data->SetData(&source, &shortBlock, TRUE));
    unsigned int value = 0;
    EXPECT_FALSE(getData(data, dataSourceFormat(), &value, sizeof(value)));
    STGMEDIUM stream = {};
    stream.tymed = TYMED_ISTREAM;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream.pstm));
    FORMATETC target = formatOf(dataTargetFormat(), TYMED_ISTREAM);
    ASSERT_EQ(S_OK, data->SetData(&target, &stream, TRUE));
    EXPECT_FALSE(getData(data, dataTargetFormat(), &value, sizeof(value)));
    STGMEDIUM out = {};
    FORMATETC anyTarget = formatOf(dataTargetFormat(), TYMED_ISTREAM | TYMED_HGLOBAL);
    // A request allowing either medium gets the stream as stored; ReleaseStgMedium frees what
    // GetData handed out.
    ASSERT_EQ(S_OK, data->GetData(&anyTarget, &out));
    EXPECT_EQ((DWORD)TYMED_ISTREAM, out.tymed);
    ReleaseStgMedium(&out);
    data->Release();
}

TEST_F(OleTest, PrivateValuesAloneNeverMakeALocalCopy) {
    IDataObject* data = createDataObject(Reference<CopyHooks>(new CopyHooks));
    ASSERT_TRUE(addSource(data, first));
    ASSERT_TRUE(addTarget(data, first));
    unsigned int source = 0;
    ASSERT_TRUE(getData(data, dataSourceFormat(), &source, sizeof(source)));
    // The source value is the window handle cut to 32 bits.
    EXPECT_EQ((unsigned int)(UINT_PTR)first->getHandle(), source);
    EXPECT_FALSE(isLocalCopy(data));
    data->Release();
}

TEST_F(OleTest, CopyAndPasteKnowTheSameWindowAndForgetForeignClipboardData) {
    Reference<CopyHooks> copyHooks(new CopyHooks);
    Reference<PasteHooks> pasteHooks(new PasteHooks);
    ASSERT_TRUE(copyToClipboard(first, copyHooks));
    EXPECT_EQ(1, copyHooks->renders);
    ASSERT_TRUE(pasteFromClipboard(first, pasteHooks));
    // A paste from the clipboard has no pointer position, so canPaste is given (-1, -1).
    EXPECT_EQ(Point(-1, -1), pasteHooks->lastPoint);
    EXPECT_TRUE(pasteHooks->localAtPaste);
    EXPECT_TRUE(pasteHooks->payloadRead);
    ASSERT_TRUE(pasteFromClipboard(second, pasteHooks));
    EXPECT_FALSE(pasteHooks->localAtPaste);
    ASSERT_TRUE(pasteFromClipboard(first, pasteHooks));
    EXPECT_TRUE(pasteHooks->localAtPaste);
    pasteHooks->answer = 0;
    // With canPaste answering 0 the paste is refused and the paste hook is not called: pastes
    // stays at the three accepted so far.
    EXPECT_FALSE(pasteFromClipboard(first, pasteHooks));
    EXPECT_EQ(3, pasteHooks->pastes);
    pasteHooks->answer = 1;

    // Another program replaces the clipboard with values naming our window
    // and a payload shorter than ours.
    unsigned int ours = (unsigned int)(UINT_PTR)first->getHandle();
    // Opened with no owner window; emptying the clipboard takes it from the toolkit's data object,
    // which is why released is already 1 after closing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(dataSourceFormat(), block((char const*)&ours, 4));
    SetClipboardData(dataTargetFormat(), block((char const*)&ours, 4));
    SetClipboardData(payloadFormat(), block("ro", 2));
    CloseClipboard();
    EXPECT_EQ(1, copyHooks->released);
    // The data names our window yet is not a local copy, and its two-byte payload fails the
    // four-byte read.
    EXPECT_TRUE(pasteFromClipboard(first, pasteHooks));
    EXPECT_FALSE(pasteHooks->localAtPaste);
    EXPECT_FALSE(pasteHooks->payloadRead);
}

TEST_F(OleTest, NothingToCopyIsLoggedAndReported) {
    Reference<CopyHooks> hooks(new CopyHooks);
    hooks->give = false;
    LogCapture log;
    EXPECT_FALSE(copyToClipboard(first, hooks));
    EXPECT_TRUE(log.contains("nothing to copy!"));
    // Dragging with nothing to copy fails as well and never asks for rendering.
    EXPECT_FALSE(doDragging(first, hooks, Point(1, 1)));
    EXPECT_EQ(0, hooks->renders);
}

TEST_F(OleTest, DropTargetsNeedAWindow) {
    Reference<PasteHooks> hooks(new PasteHooks);
    Reference<IWindow> unrealized(new gui::TestTop());
    LogCapture log;
    // A window that was never created cannot take a drop target; the failure is logged. A second
    // unregister below finds nothing registered and fails.
    EXPECT_FALSE(registerDropTarget(unrealized, hooks));
    EXPECT_TRUE(log.contains("TARGET IS NOT A WINDOW!"));
    EXPECT_TRUE(registerDropTarget(first, hooks));
    EXPECT_TRUE(unregisterDropTarget(first));
    EXPECT_FALSE(unregisterDropTarget(first));
}

TEST_F(OleTest, ADragReleasedOverNoAcceptingTargetIsNoDropAndRendersNothing) {
    // The left button is up from the start: the first question ends the drag.
    BYTE keys[256];
    // Clears only the left button in this thread's key state so the drag loop's first check sees
    // it released.
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = 0;
    SetKeyboardState(keys);
    Reference<CopyHooks> hooks(new CopyHooks);
    EXPECT_FALSE(doDragging(first, hooks, Point(5, 5)));
    // copy ran once and filled the data object, so its release is reported, unlike the empty
    // object earlier; with no drop, render never runs.
    EXPECT_EQ(1, hooks->copies);
    EXPECT_EQ(0, hooks->renders);
    EXPECT_EQ(1, hooks->released);
}

} // namespace
