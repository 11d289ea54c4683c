#pragma once

// The baseline of the picture benchmarks: libjpeg alone at scale n/8, from a file's bytes in
// memory to an RGB buffer of its own, with nothing of the program around it.

#include <QByteArray>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace BareJpeg {

struct Error {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" inline void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Error *>(cinfo->err)->jump, 1);
}

inline bool decode(const QByteArray *data, int scaleNum, std::vector<unsigned char> *out)
{
    jpeg_decompress_struct cinfo;
    Error error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = errorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(
        &cinfo, reinterpret_cast<const unsigned char *>(data->constData()), (unsigned long)data->size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = unsigned(scaleNum);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 3;
    out->resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace BareJpeg
