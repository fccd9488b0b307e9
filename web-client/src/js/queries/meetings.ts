import { gql } from '@apollo/client';
import {
  INVITATION_SELECTION,
  MEETING_ROOM_SELECTION,
  VIDEO_CALL_SELECTION,
} from './selections';

// Meeting rooms, guest invitations, video calls and meeting reports.

export const GET_MEETINGROOMS = gql`
  query GetMeetingrooms {
    getMeetingrooms { ${MEETING_ROOM_SELECTION} }
  }
`;

/** The room as the lobby reads it: its team and its live call. */
export const GET_MEETINGROOM = gql`
  query GetMeetingroom($meetingroom: ID!) {
    getMeetingroom(meetingroom: $meetingroom) {
      id
      team { id }
      videocall {
        id
        ambientAnswers
        generateReport
        shouldRecord
        recordingStartedAt
        users { id }
      }
    }
  }
`;

/** `id` is the client's id for the new room (`generateCuid`). */
export const INITIATE_MEETINGROOM = gql`
  mutation InitiateMeetingroom($id: ID!, $project: ID!) {
    initiateMeetingroom(id: $id, project: $project) { ${MEETING_ROOM_SELECTION} }
  }
`;

export const GET_INVITED = gql`
  query GetInvited($meetingroom: ID!) {
    getInvited(meetingroom: $meetingroom) { ${INVITATION_SELECTION} }
  }
`;

/** A guest asks to enter a room. */
export const SET_INVITED = gql`
  mutation SetInvited($meetingroom: ID!, $name: String!) {
    setInvited(meetingroom: $meetingroom, name: $name) { ${INVITATION_SELECTION} }
  }
`;

/** `state` is "accepted" or "rejected". */
export const EDI_INVITED = gql`
  mutation EdiInvited($id: ID!, $state: String!) {
    ediInvited(id: $id, state: $state) { ${INVITATION_SELECTION} }
  }
`;

export const SUB_INVITED = gql`
  subscription SubInvited($meetingroom: ID!) {
    subInvited(meetingroom: $meetingroom) { ${INVITATION_SELECTION} }
  }
`;

/** A guest's own invitation, while waiting to be let in. */
export const SUB_INVITED_BASIC = gql`
  subscription SubInvitedBasic($invited: ID!) {
    subInvitedBasic(invited: $invited) { ${INVITATION_SELECTION} }
  }
`;

export const GET_VIDEOCALLS = gql`
  query GetVideocalls {
    getVideocalls { ${VIDEO_CALL_SELECTION} }
  }
`;

export const JOIN_VIDEOCALL = gql`
  mutation JoinVideocall(
    $privat: ID
    $project: ID
    $task: ID
    $meetingroom: ID
    $videocall: ID
    $externalUserName: String
  ) {
    joinVideocall(
      privat: $privat
      project: $project
      task: $task
      meetingroom: $meetingroom
      videocall: $videocall
      externalUserName: $externalUserName
    ) { ${VIDEO_CALL_SELECTION} }
  }
`;

export const LEAVE_VIDEOCALL = gql`
  mutation LeaveVideocall($videocall: ID!) {
    leaveVideocall(videocall: $videocall) { ${VIDEO_CALL_SELECTION} }
  }
`;

export const UPDATE_VIDEOCALL = gql`
  mutation UpdateVideocall(
    $videocall: ID!
    $ambientAnswers: Boolean
    $generateReport: Boolean
    $shouldRecord: Boolean
    $leave: Boolean
    $userId: ID
  ) {
    updateVideocall(
      videocall: $videocall
      ambientAnswers: $ambientAnswers
      generateReport: $generateReport
      shouldRecord: $shouldRecord
      leave: $leave
      userId: $userId
    ) { ${VIDEO_CALL_SELECTION} }
  }
`;

export const SUB_VIDEOCALL = gql`
  subscription SubVideocall {
    subVideocall { ${VIDEO_CALL_SELECTION} }
  }
`;

/** Assistant-written reports; `date` as "YYYY-MM-DD". */
export const GET_REPORTS = gql`
  query GetReports($project: ID, $date: String, $user: ID) {
    getReports(project: $project, date: $date, user: $user) {
      id
      content
      space { id name logo color }
      dateStart
      dateEnd
    }
  }
`;
