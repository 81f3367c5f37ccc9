/*
 * Links the content and reply-address fields to their Qt change signals for the view.
 */
#include "page/feedback/feedback_state.h"

FeedbackState::FeedbackState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(contentController, this, &FeedbackState::contentChanged));
    m_subscriptions.push_back(notifySignal(emailController, this, &FeedbackState::emailChanged));
}
