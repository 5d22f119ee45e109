// JPEG pictures decoded by the Windows Imaging Component (formats/win32).
#include "formats/win32/jpeg_reader.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <new>
#include <vector>

namespace easelry {

namespace {

// Decodes a JPEG held in memory into a 32-bit opaque picture with its bottom row first. readJpeg
// checks the size, sets up COM for the thread and calls decode, which goes from factory to stream,
// decoder, frame and converted bitmap, giving up at the first step that fails. Released holds each
// interface and releases it on every way out, so all are gone before readJpeg closes COM.
template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
    // Overwrites p without releasing an earlier pointer, so it is meant for an empty holder.
    T** out() { return &p; }
    T* operator->() const { return p; }
};

JpegStatus decode(std::span<const uint8_t> file, Picture& out, int32_t maxSide) {
    Released<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()))))
        return JpegStatus::NoDecoder;
    Released<IWICStream> stream;
    // The stream reads the caller's bytes in place, so `file` must outlive it. The size fits a
    // DWORD because readJpeg has checked it.
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), DWORD(file.size()))))
        return JpegStatus::OutOfMemory;
    Released<IWICBitmapDecoder> decoder;
    // Asks for Microsoft's decoder first, then accepts one of any vendor.
    if (FAILED(factory->CreateDecoderFromStream(stream.p, &GUID_VendorMicrosoft, WICDecodeMetadataCacheOnDemand,
                                                decoder.out())) &&
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())))
        return JpegStatus::Damaged;
    GUID container{};
    // The decoder is chosen by content, so a PNG, say, would get this far and is turned away here.
    if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatJpeg)
        return JpegStatus::Damaged;
    Released<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.out()))) return JpegStatus::Damaged;
    UINT w = 0, h = 0;
    if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0) return JpegStatus::Damaged;
    // Checked before the buffers are sized, so the limit also bounds the memory asked for.
    if (w > UINT(maxSide) || h > UINT(maxSide)) return JpegStatus::TooLarge;
    // Grey, YCbCr and CMYK all become blue, green, red, alpha.
    Released<IWICBitmapSource> bgra;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.p, bgra.out()))) return JpegStatus::Damaged;
    Picture picture;
    picture.width = int32_t(w);
    picture.height = int32_t(h);
    picture.bitCount = 32;
    const uint32_t stride = picture.stride();
    std::vector<uint8_t> rows;
    try {
        picture.bits.resize(size_t(stride) * h);
        rows.resize(size_t(stride) * h);
    } catch (const std::bad_alloc&) {
        return JpegStatus::OutOfMemory;
    }
    if (FAILED(bgra->CopyPixels(nullptr, stride, UINT(rows.size()), rows.data()))) return JpegStatus::Damaged;
    // The decoder gives the top row first; the picture keeps the bottom one first.
    for (UINT y = 0; y < h; ++y) {
        const uint8_t* src = rows.data() + size_t(y) * stride;
        // With h = 3, source row 0 goes to row 2 and source row 2 to row 0.
        uint8_t* dst = picture.bits.data() + size_t(h - 1 - y) * stride;
        for (UINT x = 0; x < w; ++x) {
            dst[4 * x] = src[4 * x];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 2];
            dst[4 * x + 3] = 0xFF;
        }
    }
    // `out` is touched only here, so a failure leaves it as it was.
    out = std::move(picture);
    return JpegStatus::Ok;
}

}  // namespace

JpegStatus readJpeg(std::span<const uint8_t> file, Picture& out, int32_t maxSide) {
    if (file.size() < 4 || file.size() > 0xFFFFFFFFull) return JpegStatus::Damaged;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    JpegStatus status = JpegStatus::Damaged;
    // Caught here so that an exception cannot skip CoUninitialize.
    try {
        status = decode(file, out, maxSide);
    } catch (const std::bad_alloc&) {
        status = JpegStatus::OutOfMemory;
    }
    // Only a successful CoInitializeEx may be balanced. It fails when the thread already uses
    // another COM mode, and decoding then runs under that one.
    if (SUCCEEDED(init)) CoUninitialize();
    return status;
}

}  // namespace easelry
