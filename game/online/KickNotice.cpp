/*
 * Hides the panel at start and shows it on a kick, once the text is set; the close button and
 * joining a room both hide it through TombolOk.
 */
#include "game/online/KickNotice.h"

#include "game/online/Censor.h"

namespace kv {

void KickNotice::Awake() {
    if (NoticePanel) NoticePanel->SetActive(false);
}

void KickNotice::TombolOk() {
    if (NoticePanel) NoticePanel->SetActive(false);
}

void KickNotice::OnKickedFromRoom(const std::string& roomName, const std::string& byNickName) {
    // Without a censor the room name is used as it came, so the notice still appears.
    std::string room = censor ? censor->CensorText(roomName) : roomName;
    if (NoticeText) NoticeText->SetText("You were removed from \"" + room + "\" by " + byNickName);
    if (NoticePanel) NoticePanel->SetActive(true);
}

void KickNotice::OnJoinedRoom() { TombolOk(); }

void KickNotice::Inspect(Inspector& inspector) {
    inspector.Field("shown", NoticePanel && NoticePanel->activeSelf());
    inspector.Field("NoticeText", NoticeText ? NoticeText->text() : std::string());
    inspector.Bind("TombolOk", this, &KickNotice::TombolOk);
}

}  // namespace kv
