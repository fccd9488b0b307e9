import { gql } from '@apollo/client';
import { AI_CONVERSATION_SELECTION, AI_MESSAGE_SELECTION } from './selections';

export const GET_AI_CONVERSATIONS = gql`
  query GetAiConversations {
    getAiConversations { ${AI_CONVERSATION_SELECTION} }
  }
`;

export const SET_AI_CONVERSATION = gql`
  mutation SetAiConversation($type: String) {
    setAiConversation(type: $type) { ${AI_CONVERSATION_SELECTION} }
  }
`;

export const DEL_AI_CONVERSATION = gql`
  mutation DelAiConversation($id: ID!) {
    delAiConversation(id: $id) { ${AI_CONVERSATION_SELECTION} }
  }
`;

export const GET_AI_MESSAGES = gql`
  query GetAiMessages($aiconversation: ID!) {
    getAiMessages(aiconversation: $aiconversation) { ${AI_MESSAGE_SELECTION} }
  }
`;

export const SET_AI_MESSAGE = gql`
  mutation SetAiMessage(
    $aiconversation: ID
    $body: String
    $type: String
    $persona: String
    $tone: String
    $spaceId: ID
    $category: String
    $itemId: ID
    $action: String
  ) {
    setAiMessage(
      aiconversation: $aiconversation
      body: $body
      type: $type
      persona: $persona
      tone: $tone
      spaceId: $spaceId
      category: $category
      itemId: $itemId
      action: $action
    ) { ${AI_MESSAGE_SELECTION} }
  }
`;

export const DEL_AI_MESSAGE = gql`
  mutation DelAiMessage($aimessage: ID) {
    delAiMessage(aimessage: $aimessage) {
      id
    }
  }
`;
