// Every third-party library the program uses is found, linked and answers.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <lcms2.h>
#include <onnxruntime_c_api.h>
#include <tbb/version.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <png.h>
#include <tiffio.h>

// Each library test makes at least one real call, so a library that links but cannot start up
// fails here too.
TEST(Dependencies, OnnxRuntimeCreatesEnvironment)
{
    const OrtApi* api = OrtGetApiBase()->GetApi(ORT_API_VERSION);
    ASSERT_NE(api, nullptr);
    OrtEnv* env = nullptr;
    OrtStatus* status = api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "lumiyo-test", &env);
    // The C API returns a null status for success. The streamed message is evaluated only when the
    // assertion fails, so GetErrorMessage never gets that null.
    ASSERT_EQ(status, nullptr) << api->GetErrorMessage(status);
    ASSERT_NE(env, nullptr);
    api->ReleaseEnv(env);
}

TEST(Dependencies, LittleCmsOpensSrgb)
{
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cmsGetColorSpace(p), cmsSigRgbData);
    cmsCloseProfile(p);
}

TEST(Dependencies, FreeTypeAndFontconfigInitialise)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Done_FreeType(lib);
    // The returned configuration belongs to the caller and has to be destroyed here.
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcConfigDestroy(config);
}

TEST(Dependencies, FfmpegHasX264AndAac)
{
    // The encoder is looked up by its exact name because FFmpeg can be built without x264; for AAC
    // any registered encoder will do.
    EXPECT_NE(avcodec_find_encoder_by_name("libx264"), nullptr);
    EXPECT_NE(avcodec_find_encoder(AV_CODEC_ID_AAC), nullptr);
    EXPECT_GT(avformat_version(), 0u);
    EXPECT_GT(swscale_version(), 0u);
    EXPECT_GT(swresample_version(), 0u);
}

TEST(Dependencies, QtCreatesImages)
{
    QImage img(4, 3, QImage::Format_RGBA8888);
    img.fill(Qt::red);
    EXPECT_EQ(img.width(), 4);
    EXPECT_EQ(qRed(img.pixel(1, 1)), 255);
}

TEST(Dependencies, ImageCodecsLink)
{
    EXPECT_NE(png_access_version_number(), 0u);
    EXPECT_NE(TIFFGetVersion(), nullptr);
    EXPECT_NE(heif_get_version(), nullptr);
    EXPECT_NE(libraw_version(), nullptr);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be set before jpeg_create_decompress, since libjpeg reports its
    // failures through cinfo.err, even those raised while creating the object.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    EXPECT_FALSE(Exiv2::versionString().empty());
    // Calling a function of the TBB runtime needs the library itself, where a version macro would
    // need only its header.
    EXPECT_GT(TBB_runtime_interface_version(), 0);
}
