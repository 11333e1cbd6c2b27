/*
 * Fills a blank subject or text from the settings at start, and on a press with a reachable
 * network starts a routine that waits for the end of the frame before it calls the device.
 */
#include "game/rewards/Share.hpp"

#include "engine/services/Device.hpp"
#include "engine/services/Settings.hpp"

namespace game {

void Share::on_start() {
    if (const auto* settings = world().service<engine::Settings>()) {
        if (subject.empty()) {
            subject = settings->share_subject;
        }
        if (URL.empty()) {
            URL = settings->share_text;
        }
    }
}

void Share::OnAndroidTextSharingClick() {
    auto* device = world().service<engine::Device>();
    if (device && device->network_reachable()) {
        start_routine(ShareAndroidText());
    }
}

engine::Routine Share::ShareAndroidText() {
    // The platform's sharing sheet takes over the screen; the frame of the
    // press is drawn first.
    co_await engine::end_of_frame();
    // The device is looked up again because the routine resumes after a wait and carries no
    // pointer across it from the click handler.
    if (auto* device = world().service<engine::Device>()) {
        device->share({subject, URL, type_of_text, chooser_title});
    }
}

void Share::describe(engine::TypeBuilder<Share>& type) {
    type.method("OnAndroidTextSharingClick", &Share::OnAndroidTextSharingClick)
        .field("subject", &Share::subject)
        .field("URL", &Share::URL);
}

} // namespace game
