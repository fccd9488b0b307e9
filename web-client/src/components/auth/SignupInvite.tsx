import { useQuery } from '@apollo/client';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { GET_PROJECT_BASIC } from 'src/js/queries';
import type { ProjectBasic } from 'src/js/types';
import { Button } from 'src/tessel';
import { AuthLayout } from './AuthLayout';
import { SigninForm } from './SigninForm';
import { useAutoJoin } from './use-auto-join';

export default function SignupInvite() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { project, invited } = useParams<{ project: string; invited?: string }>();
  useAutoJoin(project);

  const skip = !project || project === 'overview';
  const space = useQuery<{ getProjectBasic: ProjectBasic | null }>(GET_PROJECT_BASIC, {
    variables: { id: project },
    skip,
    fetchPolicy: 'no-cache',
    context: { silentError: true },
  });
  const failed = Boolean(space.error);
  useEffect(() => {
    if (failed) navigate('/signup/user', { replace: true });
  }, [failed, navigate]);

  const registerPath = `/signup/user/p/${project ?? ''}${invited ? `/${invited}` : ''}`;
  const name = space.data?.getProjectBasic?.name ?? '';
  const logo = space.data?.getProjectBasic?.logo;

  return (
    <AuthLayout title={t('auth.invite.title')} testId="view-signup-invite">
      {logo && <img className="qv-auth__logo" src={logo} alt="" width={48} height={48} />}
      {name && <p className="qv-auth__text">{t('auth.invite.invited', { name })}</p>}
      <SigninForm registerPath={registerPath} />
      <Button variant="secondary" onClick={() => navigate(registerPath)}>
        {t('auth.invite.register')}
      </Button>
    </AuthLayout>
  );
}
