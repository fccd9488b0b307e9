import { lazyView } from 'src/utils/helpers/lazy-with-retry';

// Every routed view is its own chunk.
export const views = {
  Signin: lazyView(() => import('src/components/auth/Signin')),
  ForgotPassword: lazyView(() => import('src/components/auth/ForgotPassword')),
  UpdatePassword: lazyView(() => import('src/components/auth/UpdatePassword')),
  SignupFinish: lazyView(() => import('src/components/auth/SignupFinish')),
  VerifyEmail: lazyView(() => import('src/components/auth/VerifyEmail')),
  SignupInvite: lazyView(() => import('src/components/auth/SignupInvite')),
  SignupUser: lazyView(() => import('src/components/auth/SignupUser')),
  Redirect: lazyView(() => import('src/components/auth/Redirect')),
  MeetingRoom: lazyView(() => import('src/components/MeetingRoom/MeetingRoom')),
  ShareMedia: lazyView(() => import('src/components/share/ShareMedia')),
  ShareDoc: lazyView(() => import('src/components/share/ShareDoc')),
  DocEditorPage: lazyView(() => import('src/components/DocEditor/DocEditorPage')),
  Dashboard: lazyView(() => import('src/components/Dashboard/Dashboard')),
};
