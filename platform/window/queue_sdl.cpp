#include <SDL.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/window/clock.h"
#include "platform/window/keyboard.h"
#include "platform/window/keymap.h"
#include "platform/window/messages.h"
#include "platform/window/window_internal.h"

namespace pwindow {
namespace {

// Messages wait in arrival order from `head` on; the storage is reused, so a steady pump
// allocates nothing.
struct Queue {
  std::vector<Message> items;
  std::size_t head = 0;

  std::size_t Waiting() const { return items.size() - head; }
  void Remove(std::size_t index) {
    if (index == head) {
      ++head;
    } else {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (head == items.size()) {
      items.clear();
      head = 0;
    } else if (head >= 256 && head * 2 >= items.size()) {
      // A queue that never runs dry (input faster than one message a frame) still reuses
      // the room its taken messages held.
      items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
      head = 0;
    }
  }
};

// What the translation itself must know as events arrive (the key state that GetKeyState
// answers follows the taken messages instead).
struct EventState {
  std::array<bool, SDL_NUM_SCANCODES> key_down{};
  unsigned buttons = 0;  // MouseKeyFlags of the buttons held
};

Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

EventState& Events() {
  static EventState state;
  return state;
}

bool AltHeld() {
  const EventState& s = Events();
  return s.key_down[SDL_SCANCODE_LALT] || s.key_down[SDL_SCANCODE_RALT];
}

unsigned MouseFlags() {
  const EventState& s = Events();
  unsigned flags = s.buttons;
  if (s.key_down[SDL_SCANCODE_LSHIFT] || s.key_down[SDL_SCANCODE_RSHIFT]) flags |= kMouseShift;
  if (s.key_down[SDL_SCANCODE_LCTRL] || s.key_down[SDL_SCANCODE_RCTRL]) flags |= kMouseControl;
  return flags;
}

// As many messages as a Win32 queue holds; input beyond it is lost, as there (a close request
// is never lost).
constexpr std::size_t kQueueLimit = 10000;

void Post(WindowObject* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  Queue& queue = TheQueue();
  if (queue.Waiting() >= kQueueLimit && message != WM_MOUSEMOVE && message != WM_CLOSE) return;
  if (message == WM_MOUSEMOVE) {
    // The one waiting move gives way to the newer one, which joins the end of the queue.
    for (std::size_t i = queue.head; i < queue.items.size(); ++i)
      if (queue.items[i].message == WM_MOUSEMOVE) {
        queue.Remove(i);
        break;
      }
  }
  Message m{window, message, wparam, lparam, TimeGetTime(), 0, 0};
  internal::LastCursorScreenPosition(&m.x, &m.y);
  queue.items.push_back(m);
}

// The window an event belongs to: the one SDL names, or the active one (keyboard focus) when
// it names none. Events of windows that are gone, or not ours, belong to nobody.
WindowObject* Target(Uint32 window_id) {
  return window_id == 0 ? internal::ActiveWindow() : internal::FindBySdlId(window_id);
}

void TranslateKey(const SDL_KeyboardEvent& event) {
  if (event.keysym.scancode < 0 || event.keysym.scancode >= SDL_NUM_SCANCODES) return;
  bool pressed = event.type == SDL_KEYDOWN;
  bool& down = Events().key_down[event.keysym.scancode];
  bool was_down = down || event.repeat != 0;
  down = pressed;
  const internal::KeyInfo* key = internal::KeyFromSdl(event.keysym.scancode);
  WindowObject* window = Target(event.windowID);
  if (key == nullptr || window == nullptr) return;
  int vk = key->virtual_key;
  if (key->numlock_virtual_key != 0 && (event.keysym.mod & KMOD_NUM)) vk = key->numlock_virtual_key;
  bool alt = AltHeld();
  bool system = alt || vk == VK_F10 || vk == VK_MENU;
  unsigned message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  std::uint32_t lparam = 1u | ((key->scan_code & 0xFFu) << 16);
  if ((key->scan_code & 0xFF00u) == 0xE000u) lparam |= 1u << 24;
  if (alt) lparam |= 1u << 29;
  if (was_down || !pressed) lparam |= 1u << 30;
  if (!pressed) lparam |= 1u << 31;
  Post(window, message, static_cast<std::uintptr_t>(vk), static_cast<std::intptr_t>(lparam));
}

void NoteCursor(const WindowObject& window, int x, int y) {
  int ox = 0, oy = 0;
  internal::ClientOrigin(window, &ox, &oy);
  internal::NoteCursorScreenPosition(ox + x, oy + y);
}

void TranslateMotion(const SDL_MouseMotionEvent& event) {
  WindowObject* window = Target(event.windowID);
  if (window == nullptr) return;
  NoteCursor(*window, event.x, event.y);
  int x = event.x, y = event.y;
  internal::ToClient(*window, &x, &y);
  Post(window, WM_MOUSEMOVE, MouseFlags(), MakeLParam(x, y));
}

void TranslateButton(const SDL_MouseButtonEvent& event) {
  WindowObject* window = Target(event.windowID);
  if (window == nullptr) return;
  bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
  unsigned flag = 0, down = 0, up = 0, x_button = 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT: flag = kMouseLeft; down = WM_LBUTTONDOWN; up = WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: flag = kMouseRight; down = WM_RBUTTONDOWN; up = WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: flag = kMouseMiddle; down = WM_MBUTTONDOWN; up = WM_MBUTTONUP; break;
    case SDL_BUTTON_X1: flag = kMouseX1; down = WM_XBUTTONDOWN; up = WM_XBUTTONUP; x_button = 1; break;
    case SDL_BUTTON_X2: flag = kMouseX2; down = WM_XBUTTONDOWN; up = WM_XBUTTONUP; x_button = 2; break;
    default: return;
  }
  if (pressed)
    Events().buttons |= flag;
  else
    Events().buttons &= ~flag;
  NoteCursor(*window, event.x, event.y);
  int x = event.x, y = event.y;
  internal::ToClient(*window, &x, &y);
  Post(window, pressed ? down : up, MouseFlags() | (x_button << 16), MakeLParam(x, y));
}

void TranslateWheel(const SDL_MouseWheelEvent& event) {
  WindowObject* window = Target(event.windowID);
  if (window == nullptr) return;
  // SDL adds up fractional turns itself: y counts whole notches.
  long notches = event.y;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  if (notches == 0) return;
  long delta = std::clamp(notches * kWheelDelta, -32768L, 32767L);
  int sx = 0, sy = 0;
  internal::LastCursorScreenPosition(&sx, &sy);
  std::uintptr_t wparam = MouseFlags() | ((static_cast<std::uintptr_t>(delta) & 0xFFFF) << 16);
  Post(window, WM_MOUSEWHEEL, wparam, MakeLParam(sx, sy));
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
  WindowObject* window = internal::FindBySdlId(event.windowID);
  if (window == nullptr) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Post(window, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window->needs_paint = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      internal::SetActiveWindow(window);
      break;
    default:
      break;
  }
}

void Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key);
      break;
    case SDL_MOUSEMOTION:
      TranslateMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      TranslateWheel(event.wheel);
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    case SDL_QUIT:
      // Asked to end (a session closing): every window is closed, as by its close box.
      internal::ForEachWindow([](WindowObject& w) { Post(&w, WM_CLOSE, 0, 0); });
      break;
    default:
      break;
  }
}

void ReadEvents() {
  SDL_PumpEvents();
  SDL_Event events[32];
  int count;
  while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    for (int i = 0; i < count; ++i) Translate(events[i]);
}

bool Matches(const Message& m, Window window, unsigned first, unsigned last) {
  if (window != nullptr && m.window != window) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

bool IsPointerMessage(unsigned message) {
  return message >= WM_MOUSEMOVE && message <= WM_XBUTTONUP && message != WM_MOUSEWHEEL;
}

// Before a mouse message over its client area is taken, the window may set the cursor.
void SendSetCursor(const Message& m) {
  WindowObject* window = internal::Find(m.window);
  if (window == nullptr) return;
  int x = LowWordSigned(static_cast<std::uintptr_t>(m.lparam));
  int y = HighWordSigned(static_cast<std::uintptr_t>(m.lparam));
  int w = 0, h = 0;
  internal::ClientSize(*window, &w, &h);
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  internal::CallWindow(*window, WM_SETCURSOR, reinterpret_cast<std::uintptr_t>(m.window),
                       MakeLParam(kHitClient, static_cast<int>(m.message)));
}

}  // namespace

namespace internal {

void DropMessagesOf(Window window) {
  Queue& queue = TheQueue();
  auto waiting = queue.items.begin() + static_cast<std::ptrdiff_t>(queue.head);
  queue.items.erase(std::remove_if(waiting, queue.items.end(),
                                   [window](const Message& m) { return m.window == window; }),
                    queue.items.end());
  if (queue.head == queue.items.size()) {
    queue.items.clear();
    queue.head = 0;
  }
}

}  // namespace internal

bool PeekMessage(Message* message, Window window, unsigned first, unsigned last, unsigned flags) {
  if (message == nullptr || !internal::EnsureVideo()) return false;
  ReadEvents();
  Queue& queue = TheQueue();
  for (std::size_t i = queue.head; i < queue.items.size(); ++i) {
    if (!Matches(queue.items[i], window, first, last)) continue;
    *message = queue.items[i];
    if (flags & kRemove) {
      queue.Remove(i);
      internal::UpdateKeyState(*message);
      if (IsPointerMessage(message->message)) SendSetCursor(*message);
    }
    return true;
  }
  // Painting comes last, and its message stays until the window is validated.
  if (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)) {
    for (int i = 0; i < internal::WindowCount(); ++i) {
      WindowObject* w = internal::WindowAt(i);
      if (!w->needs_paint || (window != nullptr && w != window)) continue;
      *message = Message{w, WM_PAINT, 0, 0, TimeGetTime(), 0, 0};
      internal::LastCursorScreenPosition(&message->x, &message->y);
      return true;
    }
  }
  return false;
}

bool TranslateMessage(const Message* message) {
  if (message == nullptr) return false;
  unsigned m = message->message;
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

long DispatchMessage(const Message* message) {
  if (message == nullptr) return 0;
  WindowObject* window = internal::Find(message->window);
  if (window == nullptr) return 0;
  return internal::CallWindow(*window, message->message, message->wparam, message->lparam);
}

}  // namespace pwindow
