/*
 * Loads JPEG and PNG pictures into one RGBA buffer, four bytes per pixel with rows packed from the
 * top, and writes that buffer back as JPEG. LoadImage picks the decoder from the leading bytes.
 * Both loaders decode into a local buffer and replace the picture only on success, so a failed
 * load leaves the old one in place and sets error_. The libjpeg calls sit in helpers of their own
 * because libjpeg reports errors by a jump, not by a return value.
 */
#include "platform/web/Texture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace web {

namespace {

// pub must stay the first member: libjpeg knows only its address, and JpegFail casts that back to
// the whole struct.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler would end the process, and this callback must not return, so it formats
// the message and jumps back to the setjmp of the running helper.
void JpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Drops warnings and traces that libjpeg would print to stderr; data that causes only warnings
// still decodes.
void JpegQuiet(j_common_ptr, int) {}

// Plain C frames only between setjmp and longjmp: nothing here has a destructor to skip.
bool DecodeJpeg(const unsigned char* data, unsigned long size, std::vector<std::uint8_t>& out, int& width,
                int& height, char* message) {
    jpeg_decompress_struct info;
    JpegErrors err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegFail;
    err.pub.emit_message = JpegQuiet;
    err.message[0] = 0;
    // A jump from JpegFail arrives here with a nonzero value. message must have room for
    // JMSG_LENGTH_MAX characters.
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Tested after the header and before decoding, so the sides are known before memory for width
    // * height * 4 bytes is taken.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(Texture::MaxSide) ||
        info.image_height > unsigned(Texture::MaxSide)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "picture of %ux%u is too large", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A libjpeg-turbo format that writes four bytes per pixel with opaque alpha, matching the
    // texture's layout.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    out.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    while (info.output_scanline < info.output_height) {
        // output_scanline moves on with each read and gives the row's place: row 3 of a picture 10
        // wide starts at byte 120.
        JSAMPROW row = out.data() + std::size_t(info.output_scanline) * std::size_t(width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality, unsigned char** outData,
                unsigned long* outSize) {
    jpeg_compress_struct info;
    JpegErrors err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegFail;
    err.pub.emit_message = JpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, outData, outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space from it. The
    // alpha byte is ignored, so transparency is lost.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + std::size_t(info.next_scanline) * std::size_t(width) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool IsPng(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The size is tested first so that memcmp stays inside the data.
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool IsJpeg(const std::vector<std::uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

}  // namespace

// Starts as opaque black: for 2x1 pixels, bytes 3 and 7 are the alphas set to 255. A side of zero
// or less leaves the texture without pixels.
Texture::Texture(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
}

bool Texture::LoadImage(const std::vector<std::uint8_t>& bytes) {
    if (IsJpeg(bytes)) return LoadJpeg(bytes);
    if (IsPng(bytes)) return LoadPng(bytes);
    error_ = "not a JPEG or PNG picture";
    return false;
}

bool Texture::LoadJpeg(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out;
    int w = 0, h = 0;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpeg(bytes.data(), static_cast<unsigned long>(bytes.size()), out, w, h, message)) {
        error_ = std::string("JPEG: ") + message;
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(out);
    error_.clear();
    return true;
}

bool Texture::LoadPng(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    // libpng's simplified API expects a zeroed struct with only the version filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error_ = std::string("PNG: ") + image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > unsigned(MaxSide) || image.height > unsigned(MaxSide)) {
        // After a successful begin the image holds libpng memory, which must be released when the
        // read is not finished.
        png_image_free(&image);
        error_ = "PNG: picture is too large";
        return false;
    }
    // PNG_IMAGE_SIZE is worked out from the format, so this comes first: 10x10 in RGBA needs 400
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        // The message lives inside image, so it is copied before the free.
        error_ = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    width_ = int(image.width);
    height_ = int(image.height);
    pixels_ = std::move(out);
    error_.clear();
    return true;
}

std::vector<std::uint8_t> Texture::EncodeToJPG(int quality) const {
    if (empty()) return {};
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> out;
    if (EncodeJpeg(pixels_.data(), width_, height_, quality, &data, &size)) out.assign(data, data + size);
    // jpeg_mem_dest allocates with malloc, so the buffer is given back with free once its bytes
    // are copied.
    std::free(data);
    return out;
}

}  // namespace web
