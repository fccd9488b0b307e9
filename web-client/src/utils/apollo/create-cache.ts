import { InMemoryCache } from '@apollo/client';
import { muteDeprecations } from '@apollo/client/utilities';
import { queryFieldPolicies } from './field-policies';

/** The one normalized record cache of the page: records keyed by type name and id. */
export function createCache(): InMemoryCache {
  // Canonical results keep equal answers identical, which the list views rely on to skip
  // re-rendering; the library marks the option as going away in its next major version.
  return muteDeprecations('canonizeResults', () =>
    new InMemoryCache({
      resultCaching: true,
      canonizeResults: true,
      typePolicies: { Query: { fields: queryFieldPolicies } },
    }),
  );
}
