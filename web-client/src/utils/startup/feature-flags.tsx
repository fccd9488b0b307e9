import { createContext, useContext, type ReactNode } from 'react';

export interface FeatureFlagClient {
  isLoading: boolean;
  checkGate: (name: string) => boolean;
}

// Until a flag service is configured every gate is closed and nothing needs to load.
const offlineClient: FeatureFlagClient = { isLoading: false, checkGate: () => false };

const FeatureFlagContext = createContext<FeatureFlagClient>(offlineClient);

export function useStatsigClient(): FeatureFlagClient {
  return useContext(FeatureFlagContext);
}

/** Renders `loading` in place of its children until the flags are known. */
export function FeatureFlagProvider({
  children,
  loading,
  client = offlineClient,
}: {
  children: ReactNode;
  loading: ReactNode;
  client?: FeatureFlagClient;
}) {
  return <FeatureFlagContext.Provider value={client}>{client.isLoading ? loading : children}</FeatureFlagContext.Provider>;
}
