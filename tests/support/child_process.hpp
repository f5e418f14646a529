#pragma once

#include <sys/types.h>

#include <functional>

namespace morvane::testing {

// The unprivileged user that "Access denied" tests run as (nobody).
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

// Runs `body` in a forked child and returns its exit status: what `body`
// returned (0-255), or 128 + the signal that ended the child. The child ends
// with _exit, so nothing of the test process runs twice.
int RunInChild(const std::function<int()>& body);

// In a child: drops every privilege and becomes `uid`/`gid` with no
// supplementary groups. False when that fails.
bool BecomeUser(uid_t uid, gid_t gid);

}  // namespace morvane::testing
