#pragma once

#include <functional>

// Runs body in a child process that folder and file permissions bind: when the
// tests run as root (as they do in CI) the child first becomes the user "nobody".
// Returns true when body returned true and the child raised no test failure.
// Whatever the child writes must be reachable by that user: make the folders it
// works in world-readable (0755) and take write rights away where the case needs.
bool runUnprivileged(const std::function<bool()>& body);

// When the tests run as root, gives path to the user runUnprivileged becomes, so
// that a folder is that user's own there (Kestro keeps its settings only beside a
// program whose folder is the running user's); otherwise does nothing.
void giveToUnprivilegedUser(const char* path);
