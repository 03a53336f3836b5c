#pragma once
// Waits for the window system itself, not only SDL's note of a request: after a resize, the
// next frame draws into a drawable of the new size. (Its own file: X11's headers define names
// such as None, Bool and Time that clash with ours.)
struct SDL_Window;

void syncWithWindowServer(SDL_Window* window);
