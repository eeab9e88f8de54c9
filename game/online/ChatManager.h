#pragma once
// The room's chat: a message goes to the master client, which relays it to everybody; an
// arrival is announced the same way. Typed text passes the word filter, emoticon shortcuts
// become inline sprites.
#include "game/online/TextInput.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

#include <string>
#include <vector>

namespace kv {

class Censor;
class ChatHistory;

class ChatManager : public Component, public RpcReceiver {
public:
    static constexpr int kMaxMessageCharacters = 120;  ///< longer messages are cut (characters)

    Ref<Censor> censor;
    Ref<ChatHistory> myScrollRect;  ///< the history view; without one the lines go straight to TextChat
    Ref<TextInput> TextSend;
    Ref<Text> TextChat;
    Ref<Text> TextPlayer;
    Ref<GameObject> FrameSmiley;
    std::vector<std::string> ShortcutSmileys;  ///< shortcut i shows sprite i
    bool isSelect = false;                     ///< the input is focused
    Ref<NetworkView> networkView;

    void Awake() override;
    void Update() override;

    void sendChatOfMasterViaBtn();
    void sendChatOfMaster(const std::string& msg);
    void ShowSmileys();
    void AddSmiley(int idSmiley);
    void SelectInputByClick();
    void SendMsgConnection();

    void sendChatMaster(bool master, const std::string& msg, const std::string& pse, const MessageInfo& info);
    void SendMsg(bool master, const std::string& msg, const std::string& pse, const MessageInfo& info);
    void SendMsgConnectionMaster(const std::string& pse, const MessageInfo& info);
    void SendMsgConnectionAll(const std::string& pse, const MessageInfo& info);

    /// The line SendMsg shows: shortcuts replaced by sprite markup, the name in green. Markup in
    /// the name or the message shows as text.
    std::string FormatLine(std::string msg, const std::string& pse) const;
    /// `text` with every tag opener made harmless ("<" shows as the look-alike U+2039); "<3" stays.
    static std::string EscapeMarkup(const std::string& text);

    void Inspect(Inspector& inspector) override;

private:
    std::string seenText_;  // the field's text at the end of the last frame

    static constexpr auto inspected = InspectList(
        InspectField("isSelect", &ChatManager::isSelect),
        InspectField("TextSend", &ChatManager::TextSend),
        InspectField("FrameSmiley", &ChatManager::FrameSmiley),
        InspectField("networkView", &ChatManager::networkView));
};

}  // namespace kv
