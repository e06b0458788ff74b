#include "framework/app/Input.h"

#include <SDL.h>

namespace fw {

void Input::HandleSdlEvent(const SDL_Event& e, Vec2 outputSize) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Inject({RawTouchEvent::Kind::Down, -1,
                        Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            }
            break;
        case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
                Inject({RawTouchEvent::Kind::Move, -1,
                        Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Inject({RawTouchEvent::Kind::Up, -1,
                        Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            RawTouchEvent r;
            r.kind = e.type == SDL_FINGERDOWN   ? RawTouchEvent::Kind::Down
                     : e.type == SDL_FINGERUP ? RawTouchEvent::Kind::Up
                                              : RawTouchEvent::Kind::Move;
            r.fingerId = static_cast<std::int64_t>(e.tfinger.fingerId);
            r.position = Vec2(e.tfinger.x * outputSize.x, e.tfinger.y * outputSize.y);
            Inject(r);
            break;
        }
        default:
            break;
    }
}

void Input::BeginFrame() {
    if (m_Touch && (m_Touch->phase == TouchPhase::Ended || m_Touch->phase == TouchPhase::Canceled)) {
        m_Touch.reset();
        m_ActiveFinger.reset();
    }
    if (m_Touch) {
        m_Touch->phase = TouchPhase::Stationary;
        m_Touch->deltaPosition = {};
    }
    // Apply pending raw events in order. A touch that begins and ends within one frame still
    // shows its Began phase this frame; the Up is kept for the next frame.
    while (!m_Pending.empty()) {
        RawTouchEvent r = m_Pending.front();
        if (r.kind == RawTouchEvent::Kind::Down) {
            if (m_ActiveFinger) {
                m_Pending.pop_front();  // second finger: single touch ignores it
                continue;
            }
            m_ActiveFinger = r.fingerId;
            m_Touch = Touch{0, TouchPhase::Began, r.position, {}};
            m_Pending.pop_front();
            continue;
        }
        if (!m_ActiveFinger || *m_ActiveFinger != r.fingerId) {
            m_Pending.pop_front();  // not the finger we follow
            continue;
        }
        if (r.kind == RawTouchEvent::Kind::Move) {
            m_Touch->deltaPosition += r.position - m_Touch->position;
            m_Touch->position = r.position;
            if (m_Touch->phase != TouchPhase::Began) {
                m_Touch->phase = TouchPhase::Moved;
            }
            m_Pending.pop_front();
            continue;
        }
        // Up
        if (m_Touch->phase == TouchPhase::Began) {
            break;  // let the game see Began first
        }
        m_Touch->deltaPosition += r.position - m_Touch->position;
        m_Touch->position = r.position;
        m_Touch->phase = TouchPhase::Ended;
        m_Pending.pop_front();
        break;
    }
}

bool Input::IsPointerOverUi() const {
    if (!m_Touch || !m_OverUi) {
        return false;
    }
    return m_OverUi(m_Touch->position);
}

}  // namespace fw
