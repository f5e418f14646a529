/*
 * Puts the result of a source check into words for people to read, without looking at the source's
 * bytes. SourceForm and ShortSourceForm describe a source that was accepted, while RejectionReason
 * explains a refusal and passes header faults on to HeaderFaultReason.
 */
#include "spectrum/source_form.hpp"

#include "text/display_text.hpp"

namespace morvane::spectrum {
namespace {

using text::Plural;

std::string HeaderFaultReason(const SourceCheck& check) {
  // What this number means depends on the fault: a size in bytes, a width in pixels, a position in
  // the file. Two of the cases leave it out.
  const std::string value = std::to_string(check.fault_value);
  switch (check.fault) {
    case HeaderFault::kInfoHeaderSize:
      return "Its information header is " + value +
             " bytes long; only 40, 52, 56, 108 and 124 are read.";
    case HeaderFault::kHeadersPastEnd:
      return "Its headers run past the end of the file.";
    case HeaderFault::kWidth:
      return "It is " + value + " pixels wide, not 256.";
    case HeaderFault::kHeight:
      return "Its height is " + value +
             ", not 192 (bottom-up) or -192 (top-down).";
    case HeaderFault::kBitsPerPixel:
      return "It has " + value + " bits per pixel, not 1.";
    case HeaderFault::kCompression:
      return "It is compressed (method " + value +
             "); only uncompressed bitmaps are read.";
    case HeaderFault::kPixelData:
      return "Its pixel data (from byte " + value +
             ") overlaps the headers or runs past the end of the file.";
    // Falls to the general sentence below, so a check that names no fault still gets a reason.
    case HeaderFault::kNone:
      break;
  }
  return "Its header is not one of a 256x192 1-bit bitmap.";
}

}  // namespace

std::string SourceForm(const SourceCheck& check) {
  if (check.kind == SourceKind::kRaw) {
    // The 62 bytes before the rows and 6144 bytes of rows make up the 6206-byte record that
    // RejectionReason names.
    return "Raw pixel rows from byte 62, bottom-up";
  }
  std::string form = "Windows bitmap, " +
                     std::to_string(check.info_header_size) + "-byte header, " +
                     (check.top_down ? "top-down" : "bottom-up");
  if (check.dark_is_index_one) form += ", index 1 is ink";
  return form;
}

std::string ShortSourceForm(const SourceCheck& check) {
  if (check.kind == SourceKind::kRaw) return "Raw rows, bottom-up";
  std::string form = check.top_down ? "BMP, top-down" : "BMP, bottom-up";
  if (check.dark_is_index_one) form += ", 1 is ink";
  return form;
}

std::string RejectionReason(const SourceCheck& check, std::uint64_t length,
                            std::size_t bytes_read) {
  if (check.kind == SourceKind::kNotABitmap) return HeaderFaultReason(check);
  // Here the length itself is that of a picture, so the size sentence below would contradict
  // itself; the shortage came in the reading. Lengths of 6206 to 12411 hold one whole record, and
  // 12412 would hold two.
  if (SourceRecordCount(length) == 1 && bytes_read < kSourceImageSize) {
    return "It shrank to " + Plural(bytes_read, "byte", "bytes") +
           " while it was read.";
  }
  return "It is " + Plural(length, "byte", "bytes") + " long (" +
         Plural(static_cast<std::uint64_t>(check.record_count),
                "whole 6206-byte record", "whole 6206-byte records") +
         "); a picture is 6206 to 12411 bytes.";
}

}  // namespace morvane::spectrum
