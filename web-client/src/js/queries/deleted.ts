import { gql } from '@apollo/client';
import { DELETED_ITEM_SELECTION } from './selections';

// Recently deleted items (kept 30 days).

export const GET_DELETED_ITEMS = gql`
  query GetDeletedItems {
    getDeletedItems { ${DELETED_ITEM_SELECTION} }
  }
`;

export const RESTORE_DELETED_ITEM = gql`
  mutation RestoreDeletedItem($id: ID!, $type: String!) {
    restoreDeletedItem(id: $id, type: $type) { ${DELETED_ITEM_SELECTION} }
  }
`;

export const PURGE_DELETED_ITEM = gql`
  mutation PurgeDeletedItem($id: ID!, $type: String!) {
    purgeDeletedItem(id: $id, type: $type) {
      id
    }
  }
`;
