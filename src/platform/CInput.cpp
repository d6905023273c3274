#include "platform/CInput.h"

#include "draw/detail/Utf8.h"
#include "platform/CSDL.h"
#include "platform/CScreen.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

constinit CInput input;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CInput>);
static_assert(CInput::kKeyCount == SDL_NUM_SCANCODES);
static_assert(sizeof(SDL_Scancode) == sizeof(int32_t));
static_assert(CInput::kPadButtonCount == SDL_CONTROLLER_BUTTON_MAX);
static_assert(CInput::kPadAxisCount == SDL_CONTROLLER_AXIS_MAX);
static_assert(CInput::kFingerCount <= 64);  // one word of switch bits
static_assert(CInput::kTextBytes > SDL_TEXTINPUTEVENT_TEXT_SIZE);
static_assert(CInput::kCompositionBytes > SDL_TEXTEDITINGEVENT_TEXT_SIZE);

namespace {

// The mask bit of a tracked button, 0 for the untracked ones.
uint8_t ButtonBit(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return CInput::kLeft;
    case SDL_BUTTON_RIGHT: return CInput::kRight;
    default: return 0;
    }
}

// The event's scancode as the number it holds. An event pushed by a program
// can carry any value; read as the enum, one outside SDL's range would be
// undefined.
int32_t ScancodeOf(const SDL_Event& event)
{
    int32_t scancode;
    std::memcpy(&scancode, &event.key.keysym.scancode, sizeof scancode);
    return scancode;
}

// Whether bytes are well-formed UTF-8 throughout.
bool WellFormed(std::string_view bytes)
{
    for (size_t pos = 0; pos < bytes.size();)
        if (DecodeUtf8(bytes, pos) == kUtf8Malformed) return false;
    return true;
}

// The text of an event's fixed array: up to its first NUL, or all of it
// when an event pushed by a program has none.
std::string_view EventText(const char* bytes, size_t capacity)
{
    return std::string_view(bytes, static_cast<const char*>(std::memchr(bytes, 0, capacity)) != nullptr
                                       ? std::strlen(bytes)
                                       : capacity);
}

// sum + add, held at the nearer end of int32_t's range where it would
// pass it.
int32_t SaturatedSum(int32_t sum, int64_t add)
{
    return int32_t(std::clamp(int64_t(sum) + add, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

// The most bytes of text the clipboard takes (see SetClipboardText).
size_t ClipboardLimit()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL2's X11 driver stores the text whole with one ChangeProperty
    // request: 24 bytes, 4 more as a big request, then the text padded to
    // 4 bytes. The server refuses a request over its maximum (Xlib's
    // error handler then ends the program), which Xlib knows: the
    // BIG-REQUESTS maximum, or the core one where the server has none.
    // Both are asked of SDL2's own Xlib, already loaded by its driver.
    constexpr size_t kCoreLimit = 4 * (65535 - 7);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (screen.window == nullptr || !sdl.GetWindowWMInfo(screen.window, &info) || info.subsystem != SDL_SYSWM_X11)
        return SIZE_MAX;
    void* xlib = sdl.LoadObject("libX11.so.6");
    if (xlib == nullptr) return kCoreLimit;
    using MaxRequestSize = long (*)(Display*);
    long units = 0;
    for (const char* name : {"XExtendedMaxRequestSize", "XMaxRequestSize"}) {
        void* function = sdl.LoadFunction(xlib, name);
        if (function == nullptr) continue;
        units = reinterpret_cast<MaxRequestSize>(function)(info.info.x11.display);
        if (units > 0) break;
    }
    sdl.UnloadObject(xlib);
    return units > 7 ? 4 * (size_t(units) - 7) : kCoreLimit;
#else
    return SIZE_MAX;
#endif
}

bool IsTrigger(int axis)
{
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// A finger's coordinate, a fraction of the window's side, as a window
// pixel: floor(fraction * side), as SDL2 turns a touch into a mouse
// position; held within int32_t's range. False for one that is not a
// finite number.
bool TouchCoordinate(float fraction, int32_t side, int32_t& pixel)
{
    if (!std::isfinite(fraction)) return false;
    const double p = std::floor(double(fraction) * double(side));
    pixel = int32_t(std::clamp(p, double(INT32_MIN), double(INT32_MAX)));
    return true;
}

}  // namespace

void CInput::RecordPosition(int32_t x, int32_t y)
{
    const CBufferPoint p = screen.BufferPoint(x, y);
    mouseX = p.pixel.x;
    mouseY = p.pixel.y;
    mouseInside = p.inside;
}

template <int N>
void CInput::Switches<N>::Begin()
{
    for (int w = 0; w < kWords; ++w) {
        pressed[w] = 0;
        released[w] = 0;
    }
}

template <int N>
void CInput::Switches<N>::Down(int i)
{
    if (!Has(i)) return;
    const uint64_t bit = uint64_t(1) << (unsigned(i) % 64);
    pressed[unsigned(i) / 64] |= bit;
    held[unsigned(i) / 64] |= bit;
}

template <int N>
void CInput::Switches<N>::Up(int i)
{
    if (!Has(i)) return;
    const uint64_t bit = uint64_t(1) << (unsigned(i) % 64);
    released[unsigned(i) / 64] |= bit;
    held[unsigned(i) / 64] &= ~bit;
}

template <int N>
void CInput::Switches<N>::ReleaseAll()
{
    for (int w = 0; w < kWords; ++w) {
        released[w] |= held[w];
        held[w] = 0;
    }
}

void CInput::ShowCursor(bool show) { sdl.ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool CInput::SetRelativeMouse(bool on) { return sdl.SetRelativeMouseMode(on) == 0; }

void CInput::StartTextInput()
{
    if (textOn) return;
    sdl.StartTextInput();
    textOn = true;
}

void CInput::StopTextInput()
{
    if (!textOn) return;
    sdl.StopTextInput();
    textOn = false;
    text[0] = '\0';
    textLength = 0;
    composition[0] = '\0';
    compositionCursor = 0;
    compositionSelection = 0;
}

std::string CInput::ClipboardText() const
{
    char* clip = sdl.GetClipboardText();
    if (clip == nullptr) return {};
    std::string out(clip);
    sdl.free(clip);
    return out;
}

bool CInput::SetClipboardText(const char* utf8) const
{
    if (utf8 != nullptr && std::strlen(utf8) > ClipboardLimit()) return false;
    return sdl.SetClipboardText(utf8) == 0;
}

const char* CInput::DroppedFile(int i) const
{
    if (i < 0 || i >= dropCount) return nullptr;
    const char* path = drops;
    for (; i > 0; --i) path += std::strlen(path) + 1;
    return path;
}

void CInput::AddText(const char* bytes, int32_t capacity)
{
    if (!textOn) return;
    const std::string_view add = EventText(bytes, size_t(capacity));
    if (!WellFormed(add) || textLength + int32_t(add.size()) > kTextBytes - 1) return;
    std::memcpy(text + textLength, add.data(), add.size());
    textLength += int32_t(add.size());
    text[textLength] = '\0';
}

void CInput::SetComposition(std::string_view edit, int32_t start, int32_t length)
{
    if (!textOn || edit.size() > size_t(kCompositionBytes - 1) || !WellFormed(edit)) return;
    std::memcpy(composition, edit.data(), edit.size());
    composition[edit.size()] = '\0';
    // Its characters: the bytes that start one (it is well-formed).
    const int32_t characters = int32_t(std::count_if(
        edit.begin(), edit.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
    compositionCursor = std::clamp(start, 0, characters);
    compositionSelection = std::clamp(length, 0, characters - compositionCursor);
}

void CInput::AddDrop(const char* path)
{
    const size_t size = std::strlen(path) + 1;
    if (size > size_t(kDropBytes - dropBytes)) {
        ++dropsLost;
        return;
    }
    std::memcpy(drops + dropBytes, path, size);
    dropBytes += int32_t(size);
    ++dropCount;
}

int32_t CInput::FingersHeld() const { return int32_t(std::popcount(fingers.held[0])); }

int CInput::FingerSlot(int64_t device, int64_t finger) const
{
    for (int slot = 0; slot < kFingerCount; ++slot)
        if (fingers.Held(slot) && touches[slot].device == device && touches[slot].finger == finger) return slot;
    return -1;
}

void CInput::FingerEvent(const SDL_TouchFingerEvent& event)
{
    // A press of the mouse that SDL2 reports as a finger too.
    if (event.touchId == SDL_MOUSE_TOUCHID) return;
    int slot = FingerSlot(event.touchId, event.fingerId);
    if (slot < 0 && event.type == SDL_FINGERDOWN) {
        for (int free = 0; free < kFingerCount && slot < 0; ++free)
            if (!fingers.Held(free) && !fingers.Released(free)) slot = free;
        for (int free = 0; free < kFingerCount && slot < 0; ++free)
            if (!fingers.Held(free)) slot = free;
        if (slot < 0) return;
        touches[slot].device = event.touchId;
        touches[slot].finger = event.fingerId;
    }
    if (slot < 0) return;
    // On a screen opened without options the window has the buffer's size.
    const CSize window = screen.scaled ? screen.windowSize : CSize{screen.width, screen.height};
    int32_t x, y;
    if (TouchCoordinate(event.x, window.width, x) && TouchCoordinate(event.y, window.height, y)) {
        const CBufferPoint p = screen.BufferPoint(x, y);
        touches[slot].x = p.pixel.x;
        touches[slot].y = p.pixel.y;
        touches[slot].inside = p.inside;
    }
    if (event.type == SDL_FINGERDOWN) fingers.Down(slot);
    if (event.type == SDL_FINGERUP) fingers.Up(slot);
}

bool CInput::OpenGamepads()
{
    if (padsOpen) return true;
    padsOpen = sdl.InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return padsOpen;
}

void CInput::CloseGamepads()
{
    if (!padsOpen) return;
    for (Pad& pad : pads) {
        if (pad.controller != nullptr) sdl.GameControllerClose(pad.controller);
        pad = Pad{};
    }
    sdl.QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsOpen = false;
}

int CInput::PadSlot(int32_t id) const
{
    for (int slot = 0; slot < kPadCount; ++slot)
        if (pads[slot].controller != nullptr && pads[slot].id == id) return slot;
    return -1;
}

const CInput::Pad* CInput::ConnectedPad(int slot) const
{
    if (unsigned(slot) >= unsigned(kPadCount) || pads[slot].controller == nullptr) return nullptr;
    return &pads[slot];
}

void CInput::AddPad(int32_t deviceIndex)
{
    if (!padsOpen) return;
    // SDL2 may announce a pad twice (once as plugged in before the layer
    // started, once from its device scan); the second is no new pad.
    const int32_t id = sdl.JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || PadSlot(id) >= 0) return;
    Pad* free = nullptr;
    for (Pad& pad : pads)
        if (pad.controller == nullptr) {
            free = &pad;
            break;
        }
    if (free == nullptr) return;
    SDL_GameController* controller = sdl.GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    // A free slot's buttons are all up; those of a pad unplugged during
    // this Update keep their released answers.
    free->controller = controller;
    free->id = id;
    free->added = true;
}

void CInput::ReadAxes(Pad& pad)
{
    for (int axis = 0; axis < kPadAxisCount; ++axis)
        pad.axes[axis] = sdl.GameControllerGetAxis(pad.controller, SDL_GameControllerAxis(axis));
}

void CInput::RemovePad(int32_t id)
{
    const int slot = PadSlot(id);
    if (slot < 0) return;
    Pad& pad = pads[slot];
    sdl.GameControllerClose(pad.controller);
    pad.controller = nullptr;
    pad.id = -1;
    pad.removed = true;
    for (int16_t& axis : pad.axes) axis = 0;
    pad.buttons.ReleaseAll();
}

bool CInput::PadConnected(int slot) const { return ConnectedPad(slot) != nullptr; }

bool CInput::PadAdded(int slot) const
{
    const Pad* pad = ConnectedPad(slot);
    return pad != nullptr && pad->added;
}

bool CInput::PadRemoved(int slot) const { return unsigned(slot) < unsigned(kPadCount) && pads[slot].removed; }

// A pad unplugged during the latest Update still answers released for the
// buttons it had held, so these ask the slot, connected or not.
bool CInput::PadHeld(int slot, int button) const
{
    return unsigned(slot) < unsigned(kPadCount) && pads[slot].buttons.Held(button);
}

bool CInput::PadPressed(int slot, int button) const
{
    return unsigned(slot) < unsigned(kPadCount) && pads[slot].buttons.Pressed(button);
}

bool CInput::PadReleased(int slot, int button) const
{
    return unsigned(slot) < unsigned(kPadCount) && pads[slot].buttons.Released(button);
}

int32_t CInput::PadAxisRaw(int slot, int axis) const
{
    const Pad* pad = ConnectedPad(slot);
    if (pad == nullptr || unsigned(axis) >= unsigned(kPadAxisCount)) return 0;
    return pad->axes[axis];
}

float CInput::PadAxis(int slot, int axis) const
{
    int32_t v = PadAxisRaw(slot, axis);
    if (IsTrigger(axis)) v = std::max(v, 0);
    const int32_t dead = std::clamp(padDeadZone, 0, 32766);
    const int32_t m = std::min(v < 0 ? -v : v, 32767);
    if (m <= dead) return 0.0f;
    const float magnitude = float(double(m - dead) / double(32767 - dead));
    return v < 0 ? -magnitude : magnitude;
}

bool CInput::PadRumble(int slot, uint16_t low, uint16_t high, uint32_t ms) const
{
    const Pad* pad = ConnectedPad(slot);
    return pad != nullptr && sdl.GameControllerRumble(pad->controller, low, high, ms) == 0;
}

void CInput::Update()
{
    buttonsPressed = 0;
    buttonsReleased = 0;
    windowResized = false;
    focusGained = false;
    focusLost = false;
    mouseMoveX = 0;
    mouseMoveY = 0;
    wheelX = 0;
    wheelY = 0;
    wheelFineX = 0.0f;
    wheelFineY = 0.0f;
    text[0] = '\0';
    textLength = 0;
    dropCount = 0;
    dropsLost = 0;
    dropBytes = 0;
    keys.Begin();
    buttons.Begin();
    fingers.Begin();
    for (Pad& pad : pads) {
        pad.added = false;
        pad.removed = false;
        pad.buttons.Begin();
    }
    SDL_Event event;
    while (sdl.PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            mouseFromTouch = event.button.which == SDL_TOUCH_MOUSEID;
            const uint8_t bit = ButtonBit(event.button.button);
            buttonsPressed |= bit;
            buttonsHeld |= bit;
            buttons.Down(event.button.button);
            RecordPosition(event.button.x, event.button.y);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            mouseFromTouch = event.button.which == SDL_TOUCH_MOUSEID;
            const uint8_t bit = ButtonBit(event.button.button);
            buttonsReleased |= bit;
            buttonsHeld &= uint8_t(~bit);
            buttons.Up(event.button.button);
            break;
        }
        case SDL_MOUSEMOTION:
            mouseFromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
            // Once a press was seen in this call, the position stays where it happened.
            if (buttonsPressed == 0) RecordPosition(event.motion.x, event.motion.y);
            mouseMoveX = SaturatedSum(mouseMoveX, event.motion.xrel);
            mouseMoveY = SaturatedSum(mouseMoveY, event.motion.yrel);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            FingerEvent(event.tfinger);
            break;
        case SDL_MOUSEWHEEL: {
            const int32_t sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            wheelX = SaturatedSum(wheelX, int64_t(sign) * event.wheel.x);
            wheelY = SaturatedSum(wheelY, int64_t(sign) * event.wheel.y);
            wheelFineX += float(sign) * event.wheel.preciseX;
            wheelFineY += float(sign) * event.wheel.preciseY;
            break;
        }
        case SDL_TEXTINPUT:
            AddText(event.text.text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
            break;
        case SDL_TEXTEDITING:
            SetComposition(EventText(event.edit.text, SDL_TEXTEDITINGEVENT_TEXT_SIZE), event.edit.start,
                           event.edit.length);
            break;
        case SDL_TEXTEDITING_EXT:
            // A long composition, in memory that is ours to give back.
            if (event.editExt.text != nullptr) {
                SetComposition(event.editExt.text, event.editExt.start, event.editExt.length);
                sdl.free(event.editExt.text);
            }
            break;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            // The path is ours to give back, whether kept or not.
            if (event.drop.file != nullptr) {
                if (event.type == SDL_DROPFILE) AddDrop(event.drop.file);
                sdl.free(event.drop.file);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            AddPad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            RemovePad(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int slot = PadSlot(event.cbutton.which);
            if (slot < 0) break;
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                pads[slot].buttons.Down(event.cbutton.button);
            else
                pads[slot].buttons.Up(event.cbutton.button);
            break;
        }
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) keys.Down(ScancodeOf(event));
            break;
        case SDL_KEYUP:
            keys.Up(ScancodeOf(event));
            break;
        case SDL_WINDOWEVENT:
            // SDL2 itself queues a key-up for each held key before this
            // event (seen with its X11 driver); releasing here covers
            // drivers and programs that do not.
            switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: windowResized = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focusGained = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focusLost = true;
                keys.ReleaseAll();
                break;
            default: break;
            }
            break;
        default:
            break;
        }
    }
    for (Pad& pad : pads)
        if (pad.controller != nullptr) ReadAxes(pad);
}
