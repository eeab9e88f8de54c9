#include "game/online/ChatManager.h"

#include "game/online/Censor.h"
#include "game/online/ChatHistory.h"
#include "platform/input.h"

namespace kv {

namespace {
// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. An empty `from` would match at every position and the loop would not end, hence
// the early return.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

/// Keeps at most `limit` characters, cutting at a character boundary.
std::string Bounded(std::string s, int limit) {
    // In UTF-8 a continuation byte has the bits 10xxxxxx, so counting the other bytes counts
    // characters. With limit 2, the four bytes of "aéb" are cut at index 3, where the third
    // character starts, which keeps "aé" whole.
    int chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++chars > limit) {
            s.resize(i);
            break;
        }
    return s;
}
}  // namespace

std::string ChatManager::EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "<3" can never open a tag the text renderer knows, so the heart keeps its shortcut.
        if (text[i] == '<' && !(i + 1 < text.size() && text[i + 1] == '3')) out += "\xe2\x80\xb9";
        else out += text[i];
    }
    return out;
}

void ChatManager::Awake() {
    if (!censor) censor = GetComponent<Censor>();
    if (!networkView) networkView = GetComponent<NetworkView>();
    // These names must match the strings passed to RPC() below, since a call finds its handler by
    // name.
    rpcs.Register("sendChatMaster", &ChatManager::sendChatMaster);
    rpcs.Register("SendMsg", &ChatManager::SendMsg);
    rpcs.Register("SendMsgConnectionMaster", &ChatManager::SendMsgConnectionMaster);
    rpcs.Register("SendMsgConnectionAll", &ChatManager::SendMsgConnectionAll);
}

void ChatManager::Update() {
    // The chat's field is on the room panel: while that is hidden, Return belongs to other panels.
    if (!TextSend || !TextSend->gameObject()->activeInHierarchy()) return;
    isSelect = TextSend->isFocused();  // a press elsewhere lets go of it
    bool ret = Input::GetKeyDown(KeyCode::Return);
    const std::string typed = TextSend->text();
    // Return has three meanings: it focuses an unfocused field, sends a focused one that holds
    // text, and leaves a focused empty one. `typed` was read beforehand because sending clears the
    // field.
    if (ret && !isSelect) {
        TextSend->Focus();
    } else if (ret && !typed.empty()) {
        TextSend->Unfocus();
        sendChatOfMaster(censor ? censor->CensorText(typed) : typed);
    } else if (ret) {
        TextSend->Unfocus();
        TextSend->SetText("");
    } else if (!isSelect && !typed.empty() && typed != seenText_) {
        // Text put in from outside the keys (an emoticon, a phone's keyboard) takes the focus; a
        // half-typed line the player clicked away from does not take it back.
        TextSend->Focus();
    }
    isSelect = TextSend->isFocused();
    // Stored after this frame's own changes, so that in the next frame a difference means text
    // that arrived while the field was not focused.
    seenText_ = TextSend->text();
}

void ChatManager::sendChatOfMasterViaBtn() {
    std::string typed = TextSend ? TextSend->text() : std::string();
    sendChatOfMaster(censor ? censor->CensorText(typed) : typed);
}

void ChatManager::sendChatOfMaster(const std::string& msg) {
    if (msg.empty()) return;
    // The text is cut before it travels, and again by the master and by each receiver, as both of
    // them take it from another client.
    if (networkView)
        networkView->RPC("sendChatMaster", RpcTarget::MasterClient, Network::IsMasterClient(),
                         Bounded(msg, kMaxMessageCharacters), Network::LocalPlayer().nickName);
    if (TextSend) TextSend->SetText("");
}

void ChatManager::sendChatMaster(bool master, const std::string& msg, const std::string&, const MessageInfo& info) {
    if (!Network::IsMasterClient() || !networkView) return;
    // The name shown is the sender's as the server knows it, never the one the message claims; the
    // sender's own filter and escaping are not trusted, and older games show what we relay as it is.
    std::string text = Bounded(msg, kMaxMessageCharacters);
    if (censor) text = censor->CensorText(text);
    networkView->RPC("SendMsg", RpcTarget::All, master, EscapeMarkup(text), info.sender.nickName);
}

void ChatManager::SendMsg(bool, const std::string& msg, const std::string& pse, const MessageInfo& info) {
    // Chat lines come from the master's relay alone.
    if (!info.sender.isMasterClient && !(info.sender.isLocal && Network::IsMasterClient())) {
        Log::Warning("[ChatManager] A chat line not relayed by the master client; dropped");
        return;
    }
    // The master may be hostile too: filter again before showing.
    std::string text = Bounded(msg, kMaxMessageCharacters);
    if (censor) text = censor->CensorText(text);
    std::string line = FormatLine(text, pse);
    if (myScrollRect) myScrollRect->Add(line);  // shows the newest lines: the view's bottom
    else if (TextChat) TextChat->SetText(TextChat->text() + line);
    if (TextPlayer) TextPlayer->SetText(line);
}

std::string ChatManager::FormatLine(std::string msg, const std::string& pse) const {
    msg = EscapeMarkup(msg);
    for (std::size_t i = 0; i < ShortcutSmileys.size(); ++i)
        ReplaceAll(msg, ShortcutSmileys[i], " <size=150%><sprite=" + std::to_string(i) + "><size=100%>");
    return "<color=#00FF00>" + EscapeMarkup(pse) + " : </color><color=#ffffffff>" + msg + "</color>\n";
}

void ChatManager::SendMsgConnection() {
    if (networkView) networkView->RPC("SendMsgConnectionMaster", RpcTarget::MasterClient, Network::LocalPlayer().nickName);
}

void ChatManager::SendMsgConnectionMaster(const std::string&, const MessageInfo& info) {
    if (!Network::IsMasterClient() || !networkView) return;
    // The announced name comes from the sender record, not from the argument, as for chat lines.
    networkView->RPC("SendMsgConnectionAll", RpcTarget::All, info.sender.nickName);
}

void ChatManager::SendMsgConnectionAll(const std::string& pse, const MessageInfo& info) {
    if (!info.sender.isMasterClient && !(info.sender.isLocal && Network::IsMasterClient())) return;
    if (TextPlayer) TextPlayer->SetText("<color=#00FF00>New Driver:</color><color=#ffffffff>" + EscapeMarkup(pse) + "</color>\n");
}

void ChatManager::ShowSmileys() {
    if (FrameSmiley) FrameSmiley->SetActive(!FrameSmiley->activeSelf());
}

void ChatManager::AddSmiley(int idSmiley) {
    if (idSmiley < 0 || idSmiley >= static_cast<int>(ShortcutSmileys.size()) || !TextSend) return;
    // The leading space keeps the shortcut apart from the text before it. If the field is not
    // focused, the next Update finds text it has not seen and focuses it, so the player can go on
    // typing.
    TextSend->SetText(TextSend->text() + " " + ShortcutSmileys[static_cast<std::size_t>(idSmiley)]);
    if (FrameSmiley) FrameSmiley->SetActive(false);
}

void ChatManager::SelectInputByClick() {
    // Set at once so that readers see it in this frame; Update then refreshes it from the field
    // itself.
    isSelect = true;
    if (TextSend) TextSend->Focus();
}

void ChatManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("TextChat", myScrollRect ? myScrollRect->All() : TextChat ? TextChat->text() : std::string());
    inspector.Field("TextPlayer", TextPlayer ? TextPlayer->text() : std::string());
    inspector.Bind("sendChatOfMasterViaBtn", this, &ChatManager::sendChatOfMasterViaBtn);
    inspector.Bind("ShowSmileys", this, &ChatManager::ShowSmileys);
    inspector.Bind("AddSmiley", this, &ChatManager::AddSmiley);
    inspector.Bind("SelectInputByClick", this, &ChatManager::SelectInputByClick);
}

}  // namespace kv
