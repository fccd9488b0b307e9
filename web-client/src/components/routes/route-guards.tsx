import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { isSignedIn } from 'src/utils/helpers/get-cookie';
import { isMobile } from 'src/utils/helpers/platform';

/** Replaces the address, keeping its query string (invitation and campaign parameters live there). */
export function KeepQueryNavigate({ to }: { to: string }) {
  const { search } = useLocation();
  return <Navigate to={{ pathname: to, search }} replace />;
}

/** Sign-in and sign-up pages: a signed-in desktop user goes on to the workspace. */
export function SignedOutOnly({ children }: { children: ReactNode }) {
  if (isSignedIn() && !isMobile()) return <KeepQueryNavigate to="/" />;
  return children;
}

export function SignedInOnly({ children }: { children: ReactNode }) {
  if (!isSignedIn()) return <KeepQueryNavigate to="/signin" />;
  return children;
}

/** The bare address: phones get the app hand-over, others the workspace or sign-in. */
export function RootRedirect() {
  if (isMobile()) return <KeepQueryNavigate to="/redirect" />;
  return <KeepQueryNavigate to={isSignedIn() ? '/overview' : '/signin'} />;
}
