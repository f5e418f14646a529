#pragma once

#include <string>
#include <string_view>

#include "convert/conversion_pipeline.hpp"

// A rejection's words as the message window and the preview show them.
namespace morvane::convert {

// A reason as a sentence: its first letter capital, a full stop after it.
std::string AsSentence(std::string_view reason);

// The first of a refusal's details as a sentence, with how many more
// there are: "Cell 12,5 (x 96-103, y 40-47): 3 colours, and 24 more.";
// empty without details.
std::string FirstDetail(const Refusal& refusal);

}  // namespace morvane::convert
