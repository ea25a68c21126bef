/*
 * These tests create vertex and index buffers through the device and check creation, locking and
 * lifetime by result codes, bytes read back and reference counts. Bytes written under one lock
 * must be found under a later one, and calls with bad sizes, pools, ranges or flags must return
 * D3DERR_INVALIDCALL. A buffer takes one lock at a time, so the tests pair a granted Lock with an
 * Unlock before locking again. Two tests look past the COM interface, at the device's live
 * resource count and at the buffer's memory record.
 */
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DVertexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// GoogleTest builds a new fixture for each test, so live resource counts never carry over from one
// test to another.
class D3DBufferTest : public ::testing::Test
{
protected:
    ComRef<D3DDevice> device{CreateTestDevice()};

    // Uses EXPECT rather than ASSERT because ASSERT returns without a value, which does not
    // compile in a function that returns one. A failed creation is therefore recorded, but the
    // calling test carries on.
    ComRef<IDirect3DVertexBuffer9> VertexBuffer(UINT length)
    {
        ComRef<IDirect3DVertexBuffer9> buffer;
        EXPECT_EQ(device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, 0x2D2, D3DPOOL_MANAGED,
                                             buffer.Out(), nullptr),
                  D3D_OK);
        return buffer;
    }
};

} // namespace

TEST_F(D3DBufferTest, VertexBufferKeepsWhatWasWritten)
{
    ComRef<IDirect3DVertexBuffer9> buffer;
    // Format 0x2D2 is position, normal, two colours and two texture coordinate pairs: 12 + 12 + 4
    // + 4 + 16 = 48 bytes, so 96 bytes hold two vertices.
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0x2D2, D3DPOOL_MANAGED,
                                         buffer.Out(), nullptr),
              D3D_OK);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    // The byte pattern wraps at 256: index 85 holds 255 and index 86 holds 2.
    for (int i = 0; i < 96; ++i)
    {
        static_cast<BYTE*>(data)[i] = static_cast<BYTE>(i * 3);
    }
    ASSERT_EQ(buffer->Unlock(), D3D_OK);

    void* read = nullptr;
    // Locks the second half alone, so the pointer must already include the offset: its first byte
    // is index 48, which holds 48 * 3 = 144. Its last is index 95, where 285 wraps to 29.
    ASSERT_EQ(buffer->Lock(48, 48, &read, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(read)[0], 144);
    EXPECT_EQ(static_cast<BYTE*>(read)[47], static_cast<BYTE>(95 * 3));
    buffer->Unlock();

    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 96u);
    EXPECT_EQ(desc.FVF, 0x2D2u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY);
    EXPECT_EQ(desc.Format, D3DFMT_VERTEXDATA);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    EXPECT_EQ(buffer->GetType(), D3DRTYPE_VERTEXBUFFER);
}

TEST_F(D3DBufferTest, IndexBufferKeepsWhatWasWritten)
{
    ComRef<IDirect3DIndexBuffer9> buffer;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        buffer.Out(), nullptr),
              D3D_OK);
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    void* data = nullptr;
    // Six 16-bit indices fill the 12 bytes exactly. This lock names the full size, while the one
    // that reads them back uses 0, 0 for the same range.
    ASSERT_EQ(buffer->Lock(0, 12, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof(indices));
    buffer->Unlock();
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(data, indices, sizeof(indices)), 0);
    buffer->Unlock();

    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(desc.Size, 12u);
}

TEST_F(D3DBufferTest, InvalidBuffersAreRefused)
{
    // Starts as a non-null value that is never dereferenced, so the null check below proves that a
    // refused creation clears the caller's pointer.
    IDirect3DVertexBuffer9* vertices = reinterpret_cast<IDirect3DVertexBuffer9*>(this);
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(vertices, nullptr);
    // A dynamic buffer cannot live in the managed pool; the size and format are the same as in the
    // later calls, so the usage and pool pair is what is refused.
    EXPECT_EQ(
        device->CreateVertexBuffer(48, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vertices, nullptr),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(48, 0, 0, D3DPOOL_SCRATCH, &vertices, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(48, 0, 0, D3DPOOL_MANAGED, nullptr, nullptr),
              D3DERR_INVALIDCALL);

    IDirect3DIndexBuffer9* indices = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3DERR_INVALIDCALL);
    // A colour format is not an index format, even though the size is valid.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices, nullptr),
              D3DERR_INVALIDCALL);
    // None of the refused creations may leave a resource counted against the device.
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
}

TEST_F(D3DBufferTest, ALockedBufferCannotBeLockedAgain)
{
    ComRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(96);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &first, 0), D3D_OK);
    // The refused second lock must not disturb the first: the next Unlock still succeeds, and the
    // one after it fails because locks do not nest.
    EXPECT_EQ(buffer->Lock(0, 0, &second, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0, &second, 0), D3D_OK);
    // The memory stays at one address from lock to lock, which the range test below also relies
    // on.
    EXPECT_EQ(second, first);
    buffer->Unlock();
}

TEST_F(D3DBufferTest, LockRangesStayInsideTheBuffer)
{
    ComRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(96);
    // Keeps the start address of the buffer after unlocking, as the base from which the offsets of
    // later locks are measured.
    void* whole = nullptr;
    buffer->Lock(0, 0, &whole, 0);
    buffer->Unlock();

    struct Case
    {
        UINT offset;
        UINT size;
        HRESULT result;
        std::ptrdiff_t at;
    };
    // Size 0 at offset 48 is accepted, but offset 96 is already the end and is refused even with
    // size 0. The last row overruns by one byte: 90 + 7 = 97.
    const Case cases[] = {
        {16, 32, D3D_OK, 16},
        {48, 0, D3D_OK, 48},
        {0, 96, D3D_OK, 0},
        {0, 97, D3DERR_INVALIDCALL, 0},
        {96, 0, D3DERR_INVALIDCALL, 0},
        {90, 7, D3DERR_INVALIDCALL, 0},
    };
    for (const Case& c : cases)
    {
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, 0), c.result) << c.offset << "+" << c.size;
        if (SUCCEEDED(c.result))
        {
            EXPECT_EQ(static_cast<BYTE*>(data) - static_cast<BYTE*>(whole), c.at);
            // Needed before the next row, since a buffer still locked would refuse it whatever its
            // range.
            buffer->Unlock();
        }
    }
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY | D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(D3DBufferTest, LockFlagsAreAcceptedAndRemembered)
{
    ComRef<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(480, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x2D2,
                                         D3DPOOL_DEFAULT, buffer.Out(), nullptr),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
    buffer->Unlock();
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    buffer->Unlock();
    // From turns the interface pointer into the implementing class, whose memory record is not
    // reachable through COM. The flags are those of the latest lock. The count is a running total,
    // not a nesting depth: it is 2 although both locks have been released.
    const D3DBufferMemory& memory = D3DVertexBuffer::From(buffer.Get())->Memory();
    EXPECT_EQ(memory.LastLockFlags(), D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(memory.LockCount(), 2u);
}

TEST_F(D3DBufferTest, DiscardAndNoOverwriteLockDynamicBuffersOnly)
{
    // The deciding column is D3DUSAGE_DYNAMIC: without it both flags are refused in each pool
    // listed, and with it they pass even in system memory. Flags 0 and read-only locks pass
    // without it.
    const struct
    {
        DWORD usage;
        D3DPOOL pool;
        DWORD flags;
        HRESULT result;
    } cases[] = {
        {D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, D3DLOCK_NOOVERWRITE, D3DERR_INVALIDCALL},
        {0, D3DPOOL_DEFAULT, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {0, D3DPOOL_SYSTEMMEM, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK, D3DERR_INVALIDCALL},
        {D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, 0, D3D_OK},
        {0, D3DPOOL_DEFAULT, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK, D3D_OK},
        {D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3DLOCK_DISCARD, D3D_OK},
        {D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_SYSTEMMEM, D3DLOCK_NOOVERWRITE, D3D_OK},
    };
    for (const auto& c : cases)
    {
        ComRef<IDirect3DVertexBuffer9> vertices;
        ASSERT_EQ(device->CreateVertexBuffer(96, c.usage, 0x2D2, c.pool, vertices.Out(), nullptr),
                  D3D_OK);
        ComRef<IDirect3DIndexBuffer9> indices;
        ASSERT_EQ(
            device->CreateIndexBuffer(12, c.usage, D3DFMT_INDEX16, c.pool, indices.Out(), nullptr),
            D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(vertices->Lock(0, 0, &data, c.flags), c.result)
            << "vertices, usage " << c.usage << " flags " << c.flags;
        EXPECT_EQ(indices->Lock(0, 0, &data, c.flags), c.result)
            << "indices, usage " << c.usage << " flags " << c.flags;
        // Unlock succeeds exactly where Lock did, which shows that a refused lock leaves the
        // buffer unlocked.
        EXPECT_EQ(vertices->Unlock(), SUCCEEDED(c.result) ? D3D_OK : D3DERR_INVALIDCALL);
        EXPECT_EQ(indices->Unlock(), SUCCEEDED(c.result) ? D3D_OK : D3DERR_INVALIDCALL);
    }
}

TEST_F(D3DBufferTest, ReleaseFreesTheBufferAtZero)
{
    // A raw pointer keeps the reference count in the test's hands: 1 at creation, 2 after AddRef,
    // then 1 and 0. The live count must fall with the last release.
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(48, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 1u);
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 0u);
}

TEST_F(D3DBufferTest, ResourcesOutliveTheirDeviceSafely)
{
    ComRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(48);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device.Get());
    // GetDevice added a reference. It has to be given back first, or the fixture's release on the
    // next line would not be the last and the device would live on.
    owner->Release();
    device.Reset();
    // The buffer does not keep its device alive; it stops naming it once the device is gone, while
    // its own memory can still be locked.
    EXPECT_EQ(buffer->GetDevice(&owner), D3DERR_INVALIDCALL);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    buffer->Unlock();
}
