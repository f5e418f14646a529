#include "picture/jpeg_picture.hpp"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <memory>
#include <string>

#include "picture/loaded_library.hpp"
#include "picture/orientation.hpp"

namespace morvane::picture {
namespace {

// libjpeg's soname follows the interface version of its header: 62 for
// the 6b interface, 7 and 8 for the later ones.
#if JPEG_LIB_VERSION == 62
constexpr const char* kLibraryName = "libjpeg.so.62";
#elif JPEG_LIB_VERSION == 70
constexpr const char* kLibraryName = "libjpeg.so.7";
#elif JPEG_LIB_VERSION == 80
constexpr const char* kLibraryName = "libjpeg.so.8";
#else
#error "unknown libjpeg interface version"
#endif

// libjpeg is loaded when the first JPEG is read (LoadedLibrary).
struct JpegLibrary {
  LoadedLibrary library{kLibraryName};
  decltype(&jpeg_std_error) std_error =
      library.Find<decltype(std_error)>("jpeg_std_error");
  decltype(&jpeg_CreateDecompress) create =
      library.Find<decltype(create)>("jpeg_CreateDecompress");
  decltype(&jpeg_destroy_decompress) destroy =
      library.Find<decltype(destroy)>("jpeg_destroy_decompress");
  decltype(&jpeg_mem_src) memory_source =
      library.Find<decltype(memory_source)>("jpeg_mem_src");
  decltype(&jpeg_read_header) read_header =
      library.Find<decltype(read_header)>("jpeg_read_header");
  decltype(&jpeg_calc_output_dimensions) output_dimensions =
      library.Find<decltype(output_dimensions)>("jpeg_calc_output_dimensions");
  decltype(&jpeg_start_decompress) start =
      library.Find<decltype(start)>("jpeg_start_decompress");
  decltype(&jpeg_read_scanlines) read_scanlines =
      library.Find<decltype(read_scanlines)>("jpeg_read_scanlines");

  // Why JPEG pictures cannot be read, or empty when they can.
  std::string Problem() const {
    return library.Problem("the decoding interface", std_error, create, destroy,
                           memory_source, read_header, output_dimensions, start,
                           read_scanlines);
  }
};

const JpegLibrary& Jpeg() { return LoadedOnFirstUse<JpegLibrary>(); }

// A file with more scans than this is refused: each can make the decoder
// go over the whole picture again, and no encoder writes so many.
constexpr int kMostScans = 500;
// libjpeg's own allocations (a progressive file keeps all its
// coefficients) beyond this are refused rather than made.
constexpr long kMostDecoderMemory = 512L << 20;

enum class Outcome {
  kRead,
  kLibraryError,  // libjpeg's message says why
  kCmyk,
  kTooLarge,
  kTooManyScans,
};

// Everything the decoding touches, plain C data but for the picture it
// fills, which lives with the caller: libjpeg reports an error by calling
// the error handler, which jumps back into Decode, and no object that
// needs destroying may live in the frames the jump leaves.
struct Decoder {
  const JpegLibrary* jpeg = nullptr;
  std::span<const std::uint8_t> file;
  WantedSize wanted;
  bool swap_sides = false;  // the EXIF orientation turns it a quarter
  Picture* picture = nullptr;

  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  bool created = false;
  std::jmp_buf jump;
  Outcome outcome = Outcome::kRead;
  int message_code = 0;
  int message_number = 0;  // the message's first number
  char message[JMSG_LENGTH_MAX] = {};
};

Decoder& DecoderOf(j_common_ptr info) {
  return *static_cast<Decoder*>(info->client_data);
}

[[noreturn]] void Fail(j_common_ptr info) {
  Decoder& decoder = DecoderOf(info);
  decoder.outcome = Outcome::kLibraryError;
  decoder.message_code = info->err->msg_code;
  decoder.message_number = info->err->msg_parm.i[0];
  info->err->format_message(info, decoder.message);
  std::longjmp(decoder.jump, 1);
}

// libjpeg goes on past data it cannot decode with a warning and fills the
// rest grey; such a picture is refused instead. Other warnings (extra
// bytes between segments, say) leave the picture whole.
void Warn(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      Fail(info);
    default:
      ++info->err->num_warnings;
  }
}

// libjpeg's messages are the reader's to tell, never printed.
void Silence(j_common_ptr) {}

void WatchScans(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMostScans) {
    Decoder& decoder = DecoderOf(info);
    decoder.outcome = Outcome::kTooManyScans;
    std::longjmp(decoder.jump, 1);
  }
}

// The one function that sets the jump. Between setjmp and any longjmp it
// creates nothing that needs destroying: the picture is assigned into the
// caller's object.
bool Decode(Decoder& d) {
  const JpegLibrary& jpeg = *d.jpeg;
  d.info.err = jpeg.std_error(&d.errors);
  d.errors.error_exit = Fail;
  d.errors.emit_message = Warn;
  d.errors.output_message = Silence;
  // Kept by jpeg_CreateDecompress, like err, for the errors it reports.
  d.info.client_data = &d;
  if (setjmp(d.jump) != 0) return false;

  jpeg.create(&d.info, JPEG_LIB_VERSION, sizeof d.info);
  d.created = true;
  d.info.mem->max_memory_to_use = kMostDecoderMemory;
  d.progress.progress_monitor = WatchScans;
  d.info.progress = &d.progress;
  jpeg.memory_source(&d.info, d.file.data(),
                     static_cast<unsigned long>(d.file.size()));
  jpeg.read_header(&d.info, TRUE);
  if (d.info.jpeg_color_space == JCS_CMYK ||
      d.info.jpeg_color_space == JCS_YCCK) {
    d.outcome = Outcome::kCmyk;
    return false;
  }
  if (!PictureSizeAllowed(d.info.image_width, d.info.image_height)) {
    d.outcome = Outcome::kTooLarge;
    return false;
  }
  WantedSize wanted = d.wanted;
  if (d.swap_sides) wanted = {d.wanted.height, d.wanted.width};
  d.info.scale_num = static_cast<unsigned>(
      JpegScaleEighths(d.info.image_width, d.info.image_height, wanted));
  d.info.scale_denom = 8;
  d.info.out_color_space = JCS_RGB;
  jpeg.output_dimensions(&d.info);
  *d.picture = Picture(static_cast<int>(d.info.output_width),
                       static_cast<int>(d.info.output_height));
  jpeg.start(&d.info);
  if (d.info.output_components != 3) {
    d.outcome = Outcome::kLibraryError;
    return false;
  }
  static_assert(sizeof(Rgb) == 3, "a picture's pixels are libjpeg's RGB rows");
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        &d.picture->at(0, static_cast<int>(d.info.output_scanline)));
    jpeg.read_scanlines(&d.info, &row, 1);
  }
  return true;
}

std::string Reason(const Decoder& d) {
  switch (d.outcome) {
    case Outcome::kCmyk:
      return "CMYK JPEG pictures are not supported";
    case Outcome::kTooLarge:
      return TooLarge(d.info.image_width, d.info.image_height).reason;
    case Outcome::kTooManyScans:
      return "damaged JPEG: more than " + std::to_string(kMostScans) + " scans";
    case Outcome::kRead:
    case Outcome::kLibraryError:
      break;
  }
  switch (d.message_code) {
    case JERR_NO_SOI:
      return "not a JPEG picture";
    case JWRN_JPEG_EOF:
      return "truncated JPEG";
    case JERR_BAD_PRECISION:
      return std::to_string(d.message_number) +
             "-bit JPEG pictures are not supported";
    case JERR_SOF_UNSUPPORTED:
      return "lossless and hierarchical JPEG pictures are not supported";
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
      return "JPEG too large to decode";
    default:
      return std::string("damaged JPEG: ") +
             (d.message[0] != '\0' ? d.message : "unexpected output");
  }
}

}  // namespace

int JpegScaleEighths(std::int64_t width, std::int64_t height,
                     WantedSize wanted) {
  if (wanted.width <= 0 || wanted.height <= 0) return 8;
  // libjpeg rounds a scaled side up.
  const auto fits = [&](int eighths) {
    return (width * eighths + 7) / 8 >= 2 * std::int64_t{wanted.width} &&
           (height * eighths + 7) / 8 >= 2 * std::int64_t{wanted.height};
  };
  int eighths = 1;
  while (eighths < 8 && !fits(eighths)) ++eighths;
  return eighths;
}

PictureRead ReadJpegPicture(std::span<const std::uint8_t> file,
                            WantedSize wanted) {
  if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8 ||
      file[2] != 0xFF) {
    return Refused("not a JPEG picture");
  }
  const JpegLibrary& jpeg = Jpeg();
  if (std::string problem = jpeg.Problem(); !problem.empty()) {
    return Refused("cannot read JPEG pictures: " + problem);
  }
  const Orientation orientation = JpegExifOrientation(file);
  Picture picture;
  // libjpeg's state is freed whichever way Decode ends, a jump or an
  // exception (no memory for the picture) included.
  const auto destroy = [](Decoder* d) {
    if (d->created) d->jpeg->destroy(&d->info);
    delete d;
  };
  const std::unique_ptr<Decoder, decltype(destroy)> decoder(new Decoder,
                                                            destroy);
  decoder->jpeg = &jpeg;
  decoder->file = file;
  decoder->wanted = wanted;
  decoder->swap_sides = SwapsSides(orientation);
  decoder->picture = &picture;
  if (!Decode(*decoder)) return Refused(Reason(*decoder));
  return {Oriented(std::move(picture), orientation), {}};
}

}  // namespace morvane::picture
