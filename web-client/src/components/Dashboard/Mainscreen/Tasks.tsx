import { TasksScreen } from 'src/components/Tasks/TasksScreen';

export default function Tasks() {
  return <TasksScreen />;
}
