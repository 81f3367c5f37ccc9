import QtQuick
import Trevo

// "By clicking … you agree to our Terms of Service and Privacy Policy", the
// two names linking to the web site's pages.
Text {
    objectName: "agreePrivacy"
    width: parent ? parent.width : 0
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    textFormat: Text.StyledText
    font.pixelSize: 12
    color: Theme.grey
    linkColor: Theme.green
    text: I18n.revision, I18n.text("readAgree") + "<a href=\"terms-of-use\">" + I18n.text("termsService") + "</a> "
          + I18n.text("and") + " <a href=\"privacy-policy\">" + I18n.text("privacyPolicy") + "</a>"
    onLinkActivated: (link) => Tools.openWebsitePage(link)
}
