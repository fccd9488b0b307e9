import { gql } from '@apollo/client';
import { FILE_SELECTION } from './selections';

// Files and storage addressing. Signed-address queries must be sent without
// the cache (fetch policy "no-cache"): each answer is short-lived.

/** PUT addresses for a storage path and for its `_preview` thumbnail. */
export const SIGNED_UPLOAD_URL = gql`
  query SignedUploadURL($filename: String!, $filetype: String!) {
    signedUploadURL(filename: $filename, filetype: $filetype) {
      original
      thumbnail
    }
  }
`;

export const SIGNED_DOWNLOAD_PUBLIC_URL = gql`
  query SignedDownloadPublicURL($file: ID!) {
    signedDownloadPublicURL(file: $file)
  }
`;

export const SIGNED_DOWNLOAD_PUBLIC_URL_DOC = gql`
  query SignedDownloadPublicURLDoc($url: String!) {
    signedDownloadPublicURLDoc(url: $url)
  }
`;

/** Either `file` (a data address) and `name`, or `fileId`; `folder` is "covers". */
export const UPLOAD_PUBLIC_FILE = gql`
  mutation UploadPublicFile($file: String, $fileId: ID, $folder: String, $name: String) {
    uploadPublicFile(file: $file, fileId: $fileId, folder: $folder, name: $name) {
      url
      path
      mimeType
      size
    }
  }
`;

/** Pictures suggested for covers. */
export const SUGGEST_PICS = gql`
  query SuggestPics($name: String!, $value: Int) {
    suggestPics(name: $name, value: $value) {
      img
      name
    }
  }
`;

export const GET_FILE = gql`
  query GetFile($file: ID) {
    getFile(file: $file) { ${FILE_SELECTION} }
  }
`;

export const GET_FILES = gql`
  query GetFiles(
    $project: ID
    $task: ID
    $privat: ID
    $portfolio: ID
    $category: String
    $folder: ID
    $offset: Int
    $limit: Int
  ) {
    getFiles(
      project: $project
      task: $task
      privat: $privat
      portfolio: $portfolio
      category: $category
      folder: $folder
      offset: $offset
      limit: $limit
    ) { ${FILE_SELECTION} }
  }
`;

export const SET_FILE = gql`
  mutation SetFile(
    $folder: ID
    $base64: String
    $category: String
    $duration: Int
    $name: String!
    $code: String!
    $type: String!
    $size: Float!
    $project: ID
    $task: ID
    $privat: ID
    $freelancer: ID
    $location: String!
  ) {
    setFile(
      folder: $folder
      base64: $base64
      category: $category
      duration: $duration
      name: $name
      code: $code
      type: $type
      size: $size
      project: $project
      task: $task
      privat: $privat
      freelancer: $freelancer
      location: $location
    ) { ${FILE_SELECTION} }
  }
`;

/** `folder` null moves the file to its space's root. */
export const EDI_FILE = gql`
  mutation EdiFile($file: ID!, $shared: Boolean, $folder: ID, $name: String, $project: ID) {
    ediFile(file: $file, shared: $shared, folder: $folder, name: $name, project: $project) { ${FILE_SELECTION} }
  }
`;

/** Sent under the operation name `DelFileMutation`, as the server expects. */
export const DEL_FILE = gql`
  mutation DelFileMutation($file: ID!) {
    delFile(file: $file) {
      id
    }
  }
`;

export const SUB_FILE = gql`
  subscription SubFile($team: ID!) {
    subFile(team: $team) { ${FILE_SELECTION} }
  }
`;
