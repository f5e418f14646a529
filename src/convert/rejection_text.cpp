/*
 * Turns refusal reasons, written as fragments, into sentences for display, and shortens a list of
 * details to its first.
 */
#include "convert/rejection_text.hpp"

namespace morvane::convert {

std::string AsSentence(std::string_view reason) {
  std::string sentence(reason);
  // Only ASCII a to z is raised; a leading digit stays.
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
    sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  }
  sentence += '.';
  return sentence;
}

std::string FirstDetail(const Refusal& refusal) {
  if (refusal.details.empty()) return "";
  std::string first = refusal.details.front();
  if (refusal.details.size() > 1) {
    // With 25 details this adds ", and 24 more".
    first += ", and " + std::to_string(refusal.details.size() - 1) + " more";
  }
  return AsSentence(first);
}

}  // namespace morvane::convert
