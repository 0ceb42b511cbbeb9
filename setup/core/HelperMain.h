#pragma once
// The entry of setup's helper: it clears its environment to a fixed minimum before anything else,
// so that nothing of the user's (HOME, XDG_*, fontconfig, Qt's variables) reaches what runs with
// root's rights; then it runs its one verb and ends.
namespace helper {

int Main(int argc, char **argv);

} // namespace helper
