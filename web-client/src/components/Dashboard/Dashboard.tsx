import { ReadySignal } from 'src/components/ReadySignal';
import { useInitializeUser } from 'src/hooks/users/use-initialize-user';
import { Layout } from './Layout/Layout';
import { Mainscreen } from './Mainscreen/Mainscreen';
import { useDashboardParams } from './use-dashboard-params';

/** The signed-in screen. The loading screen fades only once its layout is painted. */
export default function Dashboard() {
  useInitializeUser();
  useDashboardParams();
  return (
    <>
      <Layout>
        <Mainscreen />
      </Layout>
      <ReadySignal />
    </>
  );
}
