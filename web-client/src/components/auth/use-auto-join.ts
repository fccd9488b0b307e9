import { useApolloClient } from '@apollo/client';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { JOIN_PROJECT } from 'src/js/queries';
import { useDialog } from 'src/tessel';
import { cookieUser } from 'src/utils/helpers/session-cookie';

/** A signed-in user who opens an invitation joins the space at once; a failure leaves the page as it is. */
export function useAutoJoin(project: string | undefined) {
  const client = useApolloClient();
  const navigate = useNavigate();
  const { showToast } = useDialog();
  const { t } = useTranslation();
  const tried = useRef(false);

  useEffect(() => {
    if (!project || project === 'overview' || tried.current || !cookieUser()) return;
    tried.current = true;
    client
      .mutate<{ joinProject: { id: string } | null }>({
        mutation: JOIN_PROJECT,
        variables: { project },
        errorPolicy: 'all',
        fetchPolicy: 'no-cache',
        context: { silentError: true },
      })
      .then((result) => {
        const joined = result.data?.joinProject;
        if (result.errors?.length || !joined) return;
        navigate(`/${joined.id}`);
        showToast({ variant: 'success', title: t('auth.invite.joinedTitle'), description: t('auth.invite.joinedDescription') });
      })
      .catch(() => undefined);
  }, [client, navigate, project, showToast, t]);
}
